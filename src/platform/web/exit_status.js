// Linked into every pixo program built for the browser (--post-js).
//
// A program whose entry function waited for input returns from it long after
// Emscripten's start-up code saw it suspend (Asyncify), and Emscripten drops
// that late return value: a known Asyncify limitation (Emscripten issues
// 14417 and 14940), seen with Emscripten 3.1.6, Debian 12's and the version
// the build is tested with. This passes the value to exit() as a return from
// main does on the desktop, so that static destructors run and
// Module.onExit receives the status.
(function () {
  var entry = Module['_main'];
  Module['_main'] = function (argc, argv) {
    var ret = entry(argc, argv);
    if (Asyncify.currData) {
      Asyncify.asyncPromiseHandlers = {
        resolve: function (status) {
          try {
            exit(status);
          } catch (e) {
            if (!(e instanceof ExitStatus)) throw e;
          }
        },
        reject: function (e) {
          // exit() called while the program ran has ended it already.
          if (!(e instanceof ExitStatus)) abort(e);
        },
      };
    }
    return ret;
  };
})();
