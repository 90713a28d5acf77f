// The scenario runner under Node: the process's environment as the program's (emscripten
// starts from a fixed one), and the content folder beside this file unless SPYGLASS_CONTENT
// names another.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
  if (!ENV['SPYGLASS_CONTENT']) ENV['SPYGLASS_CONTENT'] = require('path').join(__dirname, 'content');
});
