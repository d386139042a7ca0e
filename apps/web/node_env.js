// The node programs (the runner, the checker, the test suite) see the environment of the
// process that started them, as their native builds do: test shards, data and config paths.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  if (typeof process == 'object' && process.env) Object.assign(ENV, process.env);
});
