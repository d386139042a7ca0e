#!/usr/bin/env bash
# Rates through a real Slurm scheduler: starts a one-node cluster on this machine (munged,
# slurmctld and slurmd, all state in a scratch folder, stopped again on exit), rates three levels
# for two personas as four array tasks of 25 games with scripts/rate-slurm.sh, and checks that the
# merge is byte for byte the one-machine run of the same 100 games. A second rating loses one task
# (cancelled before it runs): the merge job does not run, a hand merge names the missing games,
# and resubmitting that task alone completes the set with the same bytes.
#   bash tests/slurm/run.sh [BIN_DIR]    (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "${1:-$root/build/release}" && pwd)
levels_tool="$bin/matchfire-levels"
[ -x "$levels_tool" ] || { echo "slurm test: no $levels_tool (build it first)" >&2; exit 2; }
for tool in munged slurmctld slurmd sbatch; do
  command -v "$tool" >/dev/null || { echo "slurm test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mf-slurm.XXXXXX")
chmod 755 "$scratch"
export SLURM_CONF="$scratch/slurm.conf"
stop_all() {
  # Every daemon by its pid file, then anything still running from the scratch folder.
  for pidfile in "$scratch/slurmd.pid" "$scratch/slurmctld.pid" "$scratch/munge/munged.pid"; do
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
  done
  for _ in $(seq 50); do
    pgrep -f "$scratch" >/dev/null || break
    sleep 0.1
  done
  pkill -9 -f "$scratch" 2>/dev/null || true
  rm -rf "$scratch"
}
trap stop_all EXIT
fail() {
  echo "slurm test: FAILED: $*" >&2
  for log in "$scratch"/log/*.log; do echo "--- $log" >&2; tail -n 20 "$log" >&2; done
  exit 1
}

# --- a one-node cluster: munge for authentication, this machine as controller and node
ports=$(python3 -c 'import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(" ".join(str(x.getsockname()[1]) for x in s))')
read -r ctld_port node_port <<<"$ports"
mkdir -p "$scratch/munge" "$scratch/state" "$scratch/spool" "$scratch/log"
chmod 711 "$scratch/munge"
head -c 1024 /dev/urandom >"$scratch/munge/munge.key"
chmod 400 "$scratch/munge/munge.key"
munged --force --socket="$scratch/munge/sock" --key-file="$scratch/munge/munge.key" \
  --log-file="$scratch/log/munged.log" --pid-file="$scratch/munge/munged.pid" \
  --seed-file="$scratch/munge/seed" || fail "munged did not start"
user=$(id -un)
cpus=$(nproc)
cat >"$SLURM_CONF" <<EOF
ClusterName=mftest
SlurmctldHost=localhost(127.0.0.1)
SlurmUser=$user
SlurmdUser=$user
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
AuthType=auth/munge
AuthInfo=socket=$scratch/munge/sock
CredType=cred/munge
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/log/slurmctld.log
SlurmdLogFile=$scratch/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SchedulerParameters=defer_batch
MinJobAge=600
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=mftest Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -f "$SLURM_CONF" || fail "slurmctld did not start"
slurmd -f "$SLURM_CONF" -N localhost || fail "slurmd did not start"
for _ in $(seq 100); do
  sinfo -h -o %T 2>/dev/null | grep -q -E '^(idle|mixed|allocated)' && break
  sleep 0.2
done
sinfo -h -o %T | grep -q -E '^(idle|mixed|allocated)' || fail "the node did not come up"

# Waits until the job has left the queue (it completed, failed or was cancelled).
wait_job() {
  for _ in $(seq 600); do
    [ -z "$(squeue -h -j "$1" 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  fail "job $1 still queued after 120 s"
}
job_of() { sed -n "s/^$1=//p" "$2"; }

# --- three levels, two personas, 100 games: one machine, then four tasks of 25
mkdir -p "$scratch/levels"
cp "$root"/levels/001.json "$root"/levels/007.json "$root"/levels/012.json "$scratch/levels/"
echo '{"levels": ["001.json", "007.json", "012.json"]}' >"$scratch/levels/build.json"
"$levels_tool" rate "$scratch/levels/build.json" --games 100 --personas random,greedy \
  --out "$scratch/one.jsonl" --report "$scratch/one.svg" 2>/dev/null || fail "the one-machine rating failed"
submit() {
  bash "$root/scripts/rate-slurm.sh" --build "$scratch/levels/build.json" --tasks 4 \
    --games-per-task 25 --personas random,greedy --bin "$bin" "$@"
}

submit --out "$scratch/whole" >"$scratch/whole.ids" || fail "the submission was refused"
wait_job "$(job_of merge_job "$scratch/whole.ids")"
[ -f "$scratch/whole/ratings.jsonl" ] || fail "the merge job wrote no ratings: $(cat "$scratch/whole/logs/merge.out")"
cmp "$scratch/one.jsonl" "$scratch/whole/ratings.jsonl" || fail "the merged ratings differ from the one-machine run"
cmp "$scratch/one.svg" "$scratch/whole/report.svg" || fail "the merged report differs from the one-machine run"
echo "slurm test: 4 tasks merged to the one-machine bytes"

# --- a task lost: held at submission, task 2 cancelled, the rest released
SBATCH_HOLD=1 submit --out "$scratch/lost" >"$scratch/lost.ids" || fail "the second submission was refused"
tasks=$(job_of task_job "$scratch/lost.ids")
merge=$(job_of merge_job "$scratch/lost.ids")
scancel "${tasks}_2"
scontrol release "$tasks" "$merge" 2>/dev/null || true
wait_job "$tasks"
wait_job "$merge"
[ ! -e "$scratch/lost/ratings.jsonl" ] || fail "a merge ran although task 2 was cancelled"
[ ! -e "$scratch/lost/parts/part-2.jsonl" ] || fail "the cancelled task left a part"
if "$levels_tool" merge "$scratch"/lost/parts/part-*.jsonl --games 100 --out "$scratch/lost/x.jsonl" \
  2>"$scratch/lost/merge.err"; then
  fail "a merge of three parts of four passed"
fi
grep -q "games 50 to 74 missing" "$scratch/lost/merge.err" || fail "the merge did not name the missing games: $(cat "$scratch/lost/merge.err")"
# Task 0's part given twice is refused, naming both.
if "$levels_tool" merge "$scratch"/lost/parts/part-0.jsonl "$scratch"/lost/parts/part-*.jsonl \
  --games 100 --out "$scratch/lost/x.jsonl" 2>"$scratch/lost/twice.err"; then
  fail "a merge with a part given twice passed"
fi
grep -q "games 0 to 24 rated twice" "$scratch/lost/twice.err" || fail "the merge did not name the twice-rated games: $(cat "$scratch/lost/twice.err")"

bash "$root/scripts/rate-slurm.sh" --out "$scratch/lost" --resubmit 2 >"$scratch/again.ids" ||
  fail "the resubmission was refused"
wait_job "$(job_of merge_job "$scratch/again.ids")"
[ -f "$scratch/lost/ratings.jsonl" ] || fail "the resubmitted task's merge wrote no ratings: $(cat "$scratch/lost/logs/merge.out")"
cmp "$scratch/one.jsonl" "$scratch/lost/ratings.jsonl" || fail "the set completed by resubmission differs from the one-machine run"
cmp "$scratch/one.svg" "$scratch/lost/report.svg" || fail "the completed set's report differs"
echo "slurm test: a cancelled task resubmitted alone completes the set with the same bytes"
echo "slurm test: 2 passed, 0 failed"
