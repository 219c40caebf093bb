// Linked into every pixo program built for the browser (--post-js): however
// the program ends, Module.onExit or Module.onAbort hears of it once, and
// the program's listeners and timers are gone (Module.pixoStopInput), so
// the page stays responsive whatever the program left running.
//
// A program whose entry function waited for input returns from it long after
// Emscripten's start-up code saw it suspend (Asyncify), and Emscripten drops
// that late return value: a known Asyncify limitation (Emscripten issues
// 14417 and 14940), seen with Emscripten 3.1.6, Debian 12's and the version
// the build is tested with. This passes the value to exit() as a return from
// main does on the desktop, so that static destructors run and
// Module.onExit receives the status.
//
// What else leaves the entry function is an abnormal end, which Emscripten
// would leave unreported (before the first wait it becomes an error of the
// page's own, the program still "running"): a C++ exception no one caught
// is told on standard error as the desktop's C++ runtime tells it, and then,
// like a trap (a wild memory access, say), ends the program through abort,
// whose reason names it: "uncaught exception", or the trap's message. A
// program that called abort() has ended already (its reason is empty).
(function () {
    ['onExit', 'onAbort'].forEach(function (name) {
        var given = Module[name];
        Module[name] = function (what) {
            if (Module['pixoStopInput']) Module['pixoStopInput']();
            if (given) given(what);
        };
    });

    // Reports e, which left the program's code, unless it is how exit()
    // and Emscripten's own unwinding leave it.
    function abnormalEnd(e) {
        if (e instanceof ExitStatus || e === 'unwind' || ABORT) return;
        var reason = e;
        if (typeof e === 'number') { // a C++ exception, thrown as its address
            var type = typeof ExceptionInfo === 'function' ? new ExceptionInfo(e).get_type() : 0;
            try {
                Module['_pixo_web_uncaught'](e, type);
            } catch (ignored) {
                // the program's memory no longer allows it: the reason still says it
            }
            reason = 'uncaught exception';
        }
        try {
            abort(reason);
        } catch (thrown) {
            // abort() throws to stop the caller, which is done here
        }
    }

    var entry = Module['_main'];
    Module['_main'] = function (argc, argv) {
        var ret;
        try {
            ret = entry(argc, argv);
        } catch (e) {
            abnormalEnd(e);
            // Emscripten's start-up code takes 'unwind' as the end of the
            // entry function's part, and exits with nothing more.
            throw e instanceof ExitStatus ? e : 'unwind';
        }
        if (Asyncify.currData) {
            Asyncify.asyncPromiseHandlers = {
                resolve: function (status) {
                    try {
                        exit(status);
                    } catch (e) {
                        abnormalEnd(e);
                    }
                },
                reject: abnormalEnd,
            };
        }
        return ret;
    };
})();
