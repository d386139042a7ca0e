#!/usr/bin/env bash
# Rates a build's levels on a Slurm cluster: a job array in which task k plays its own slice of
# the games (games k*G .. k*G + G - 1 of every level and persona; with --games TOTAL the slices
# are TOTAL split as evenly as whole games allow) into parts/part-k.jsonl, and a
# merge job, started once every task has ended well, that adds the parts up into ratings.jsonl and
# report.svg: the same bytes one machine would write for all the games in one run.
#
#   bash scripts/rate-slurm.sh --out DIR [--tasks N] [--games-per-task G | --games TOTAL] [--personas LIST]
#        [--build FILE] [--seed S] [--partition P] [--cpus-per-task C] [--time LIMIT]
#        [--targets FILE] [--bin DIR]
#   bash scripts/rate-slurm.sh --out DIR --resubmit K[,K...]    run those tasks again, then merge
#
# The nodes run the job scripts written into DIR, so DIR, the build list's folder and the folder
# of matchfire-levels (--bin, default build/release) must be on a path every node sees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

die() {
  echo "rate-slurm: $*" >&2
  exit 2
}

out="" tasks=10 per_task=100 total="" personas="random,greedy" build="$root/levels/build.json" seed=1
partition="" cpus=1 time_limit="" targets="" bin="$root/build/release" resubmit=""
while [ $# -gt 0 ]; do
  opt=$1
  case "$opt" in
    -h | --help)
      sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    --out | --tasks | --games-per-task | --games | --personas | --build | --seed | --partition | \
      --cpus-per-task | --time | --targets | --bin | --resubmit)
      [ $# -ge 2 ] || die "$opt needs a value"
      val=$2
      shift 2
      ;;
    *) die "unknown option '$opt' (--help lists them)" ;;
  esac
  case "$opt" in
    --out) out=$val ;;
    --tasks) tasks=$val ;;
    --games-per-task) per_task=$val ;;
    --games) total=$val ;;
    --personas) personas=$val ;;
    --build) build=$val ;;
    --seed) seed=$val ;;
    --partition) partition=$val ;;
    --cpus-per-task) cpus=$val ;;
    --time) time_limit=$val ;;
    --targets) targets=$val ;;
    --bin) bin=$val ;;
    --resubmit) resubmit=$val ;;
  esac
done

whole() { [[ "$2" =~ ^[0-9]+$ ]] && [ "${#2}" -le 9 ] && [ "$2" -ge "$3" ] || die "$1: expected a whole number from $3, got '$2'"; }
[ -n "$out" ] || die "--out DIR is needed"
command -v sbatch >/dev/null || die "sbatch not found: run this on a machine of the Slurm cluster"
mkdir -p "$out/parts" "$out/logs"
out=$(cd "$out" && pwd)

# The options the first submission was made with, as plain key=value lines: a resubmission reads
# the task count back to check the tasks it is asked for, and reuses the job scripts as written.
conf="$out/rating.conf"
if [ -n "$resubmit" ]; then
  [ -f "$conf" ] && [ -f "$out/task.sh" ] && [ -f "$out/merge.sh" ] ||
    die "$out holds no rating submitted by this script (rating.conf, task.sh, merge.sh)"
  tasks=$(sed -n 's/^tasks=\([0-9][0-9]*\)$/\1/p' "$conf")
  partition=$(sed -n 's/^partition=\([A-Za-z0-9_.,-]*\)$/\1/p' "$conf")
  cpus=$(sed -n 's/^cpus-per-task=\([0-9][0-9]*\)$/\1/p' "$conf")
  time_limit=$(sed -n 's/^time=\([0-9:-]*\)$/\1/p' "$conf")
  [ -n "$tasks" ] && [ -n "$cpus" ] || die "$conf is damaged (tasks or cpus-per-task)"
  [[ "$resubmit" =~ ^[0-9]+(,[0-9]+)*$ ]] || die "--resubmit: expected task numbers like 3 or 2,5, got '$resubmit'"
  for k in ${resubmit//,/ }; do
    [ "$k" -lt "$tasks" ] || die "--resubmit: task $k does not exist (the rating has tasks 0 to $((tasks - 1)))"
    rm -f "$out/parts/part-$k.jsonl"
  done
  array=$resubmit
else
  whole --tasks "$tasks" 1
  whole --games-per-task "$per_task" 1
  if [ -n "$total" ]; then
    whole --games "$total" 1
    [ "$total" -ge "$tasks" ] || die "--games: $total games cannot be split into $tasks tasks"
  else
    total=$((tasks * per_task))
  fi
  whole --seed "$seed" 1
  whole --cpus-per-task "$cpus" 1
  [ "$total" -le 10000000 ] || die "at most 10000000 games in all"
  [[ "$personas" =~ ^[a-z]+(,[a-z]+)*$ ]] || die "--personas: expected names like random,greedy, got '$personas'"
  [[ "$partition" =~ ^[A-Za-z0-9_.,-]*$ ]] || die "--partition: '$partition' is not a partition name"
  [[ "$time_limit" =~ ^[0-9:-]*$ ]] || die "--time: expected a Slurm time like 30 or 1:00:00, got '$time_limit'"
  [ -f "$build" ] || die "--build: no build list at '$build'"
  build=$(cd "$(dirname "$build")" && pwd)/$(basename "$build")
  if [ -z "$targets" ] && [ -f "$(dirname "$build")/targets.json" ]; then
    targets="$(dirname "$build")/targets.json"  # as rate itself reads them
  fi
  if [ -n "$targets" ]; then
    [ -f "$targets" ] || die "--targets: no file at '$targets'"
    targets=$(cd "$(dirname "$targets")" && pwd)/$(basename "$targets")
  fi
  levels="$bin/matchfire-levels"
  [ -x "$levels" ] || die "no matchfire-levels in '$bin' (build it with scripts/build.sh, or name its folder with --bin)"
  levels=$(cd "$bin" && pwd)/matchfire-levels
  # The build list, its levels and the personas are checked here, before any task is queued.
  "$levels" rate "$build" --games 1 --personas "$personas" --workers 1 >/dev/null 2>"$out/logs/probe.err" ||
    die "a one-game probe of the rating failed: $(tail -n 1 "$out/logs/probe.err")"
  rm -f "$out"/parts/part-*.jsonl "$out/ratings.jsonl" "$out/report.svg"

  q() { printf '%q' "$1"; }
  {
    echo '#!/usr/bin/env bash'
    echo '# One task of the rating: its slice of the games into its own part.'
    echo 'set -euo pipefail'
    echo "k=\$SLURM_ARRAY_TASK_ID"
    echo "first=\$((k * $total / $tasks)) next=\$(((k + 1) * $total / $tasks))"
    echo "exec $(q "$levels") rate $(q "$build") --first-game \$first --games \$((next - first)) \\"
    echo "  --personas $personas --seed $seed --workers \${SLURM_CPUS_PER_TASK:-1} \\"
    echo "  --out $(q "$out/parts")/part-\$k.jsonl"
  } >"$out/task.sh"
  {
    echo '#!/usr/bin/env bash'
    echo '# Merges the parts of every task; names the tasks whose part is missing.'
    echo 'set -euo pipefail'
    echo "parts=() missing=()"
    echo "for k in \$(seq 0 $((tasks - 1))); do"
    echo "  f=$(q "$out/parts")/part-\$k.jsonl"
    echo "  if [ -f \"\$f\" ]; then parts+=(\"\$f\"); else missing+=(\"\$k\"); fi"
    echo "done"
    echo "if [ \${#missing[@]} -gt 0 ]; then"
    echo "  echo \"merge: no part from task(s) \${missing[*]}; run them again with: scripts/rate-slurm.sh --out $(q "$out") --resubmit \$(IFS=,; echo \"\${missing[*]}\")\" >&2"
    echo "  exit 1"
    echo "fi"
    echo "exec $(q "$levels") merge \"\${parts[@]}\" --games $total \\"
    echo "  --out $(q "$out/ratings.jsonl") --report $(q "$out/report.svg")${targets:+ --targets $(q "$targets")}"
  } >"$out/merge.sh"
  chmod +x "$out/task.sh" "$out/merge.sh"
  {
    echo "build=$build"
    echo "tasks=$tasks"
    echo "games=$total"
    echo "personas=$personas"
    echo "seed=$seed"
    echo "partition=$partition"
    echo "cpus-per-task=$cpus"
    echo "time=$time_limit"
    echo "targets=$targets"
    echo "bin=$(dirname "$levels")"
  } >"$conf"
  array="0-$((tasks - 1))"
fi

common=(--parsable --chdir "$out")
[ -n "$partition" ] && common+=(--partition "$partition")
[ -n "$time_limit" ] && common+=(--time "$time_limit")
task_job=$(sbatch "${common[@]}" --job-name mf-rate --array "$array" --cpus-per-task "$cpus" \
  --output "$out/logs/task-%a.out" "$out/task.sh")
task_job=${task_job%%;*}
merge_job=$(sbatch "${common[@]}" --job-name mf-merge --dependency "afterok:$task_job" \
  --kill-on-invalid-dep=yes --output "$out/logs/merge.out" "$out/merge.sh")
merge_job=${merge_job%%;*}
echo "rate-slurm: task array job $task_job (tasks $array), merge job $merge_job"
echo "rate-slurm: result in $out/ratings.jsonl and $out/report.svg; logs in $out/logs"
echo "task_job=$task_job"
echo "merge_job=$merge_job"
