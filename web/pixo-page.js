// Runs one pixo program at a time in the page: the program draws into
// <canvas id="canvas">, its standard output and error go to <pre id="output">
// and its exit status to <p id="status">.
//
// Each run() is a request; the latest one wins however quickly they come.
// A request ends the running program at once (its input stream ends, as when
// a desktop window is closed), waits until it has ended, then starts the new
// one, unless a later request came meanwhile, which then starts instead. So
// at most one program is ever alive and the canvas shows the latest
// request's program. Keys pressed from the request until that program
// listens are kept and handed to it, so none is lost while it starts.
//
// standard() is the whole of a page that pixo_add_page makes: the program
// with its arguments and files, a file input (#files) for files it reads
// and downloads (#downloads) of the files it writes.
//
// For tests and tools the page keeps its state on document.body.dataset:
// state ("starting", "running", "exited", "failed"), status (the exit
// status), frames (presentations so far), firstFrame and lastFrame (when the
// first and the latest presentation ended, in milliseconds since the page's
// navigation). Only the latest request's program changes them.
'use strict';

var pixoPage = (function () {
    var canvas = document.getElementById('canvas');
    var output = document.getElementById('output');
    var statusLine = document.getElementById('status');
    var current = null; // the program started last: {ready, ended, done}
    var latest = 0;     // the number of the latest request
    var turns = Promise.resolve(); // ends and starts, one after another
    var giveWay = function () {}; // lets a request still waiting for its files go

    var echo = false; // also to the console (test runs)

    function say(text) {
        output.textContent += text + '\n';
        if (echo) console.log(text);
    }

    function setState(state) {
        document.body.dataset.state = state;
    }

    // Keys pressed while a program starts, handed to it once it listens. The
    // same keys as the program takes: none typed into the page's form
    // controls, no repeats of a held key.
    var keys = {
        held: null, // the events kept; null while not keeping
        keep: function (e) {
            if (/^(INPUT|SELECT|TEXTAREA|BUTTON)$/.test(e.target && e.target.tagName) || e.repeat) return;
            keys.held.push(e);
            if (!e.ctrlKey && !e.metaKey) e.preventDefault();
        },
        hold: function () {
            if (keys.held) return;
            keys.held = [];
            window.addEventListener('keydown', keys.keep, true);
            window.addEventListener('keyup', keys.keep, true);
        },
        // Stops keeping; with deliver, the kept keys go to the page again, in
        // order, where the program now listens.
        release: function (deliver) {
            if (!keys.held) return;
            var held = keys.held;
            keys.held = null;
            window.removeEventListener('keydown', keys.keep, true);
            window.removeEventListener('keyup', keys.keep, true);
            if (!deliver) return;
            held.forEach(function (e) {
                window.dispatchEvent(new KeyboardEvent(e.type, {
                    key: e.key, code: e.code, location: e.location, ctrlKey: e.ctrlKey, shiftKey: e.shiftKey,
                    altKey: e.altKey, metaKey: e.metaKey, bubbles: true, cancelable: true,
                }));
            });
        },
    };

    // Ends the program started last, once it has started, by ending its
    // input; resolves when it has ended.
    function stopCurrent() {
        if (!current) return Promise.resolve();
        var r = current;
        current = null;
        // A program whose instantiation failed has ended (onAbort), but its
        // ready promise never settles.
        if (r.done) return r.ended;
        return r.ready.then(function (m) {
            if (!r.done) m._pixo_web_quit();
            return r.ended;
        }, function () {
            return r.ended; // it failed to start, and onAbort said so
        });
    }

    // How a program that did not exit ended (Module.onAbort's what), in the
    // desktop's terms: the status a shell would show and one sentence.
    function abnormalEnding(what) {
        var text = String(what && what.message || what || '');
        if (text === '' || /^Aborted\(\)/.test(text))
            return {status: 134, reason: 'The program stopped itself (abort(), or a failed check such as assert).'};
        if (/^uncaught exception$/.test(text))
            return {status: 134, reason: 'An exception was thrown and not caught (what it said is above).'};
        if (/unreachable/.test(text))
            return {status: 134, reason: 'The program stopped at a trap (on the desktop: an abort).'};
        if (/out of bounds|Maximum call stack|stack overflow/i.test(text))
            return {status: 139, reason: 'The program used memory it does not own, or recursed too deep ' +
                '(on the desktop: a segmentation fault).'};
        if (/divide by zero|integer overflow|remainder by zero/i.test(text))
            return {status: 136, reason: 'The program divided an integer by zero (on the desktop: a floating-point ' +
                'exception).'};
        return {status: 134, reason: 'The program stopped with an error: ' + text};
    }

    function start(factory, options, ticket) {
        echo = !!options.echo;
        output.textContent = '';
        statusLine.textContent = '';
        var mine = function () { return ticket === latest; };
        var finish;
        var r = {ready: null, ended: new Promise(function (resolve) { finish = resolve; }), done: false};
        current = r;
        var running = false; // the runtime is up: what ends now is the program
        var atEnd = null;    // what onModule asked to run when the program ends
        // A status as a POSIX shell sees it (exit(256) is 0, exit(-1) 255),
        // and the sentence beside it.
        function ended(status, reason) {
            r.done = true;
            if (atEnd) atEnd();
            if (mine()) {
                status &= 255;
                statusLine.textContent = 'The program ended with status ' + status + '.' + (reason ? ' ' + reason : '');
                document.body.dataset.status = String(status);
                setState('exited');
                keys.release(false);
            }
            finish();
        }
        var settings = {
            canvas: canvas,
            arguments: options.args || [],
            print: function (text) { if (mine()) say(text); },
            printErr: function (text) { if (mine()) say(text); },
            onPresent: function () {
                if (!mine()) return;
                var data = document.body.dataset;
                data.frames = String(Number(data.frames) + 1);
                data.lastFrame = String(performance.now());
                if (data.frames === '1') data.firstFrame = data.lastFrame;
            },
            preRun: [function (m) {
                // The program's file system takes the bytes over rather than
                // copying them (a large map is tens of megabytes): a request
                // gives up the arrays it passes in files.
                var files = options.files || {};
                for (var path in files) m.FS.writeFile(path, files[path], {canOwn: true});
                var env = options.env || {};
                for (var name in env) m.ENV[name] = env[name];
                if (options.onModule) atEnd = options.onModule(m, m.FS) || null;
            }],
            onRuntimeInitialized: function () { running = true; },
            onExit: function (code) { ended(code, ''); },
            onAbort: function (what) {
                if (running) {
                    var e = abnormalEnding(what);
                    ended(e.status, e.reason);
                    return;
                }
                r.done = true;
                if (mine()) {
                    statusLine.textContent = 'The program could not be started: ' + what;
                    setState('failed');
                    keys.release(false);
                }
                finish();
            },
        };
        if (mine()) setState('running');
        // Ready resolves once the program's start-up has run, its input
        // listeners included, and its entry function waits or has ended.
        try {
            r.ready = factory(settings);
        } catch (e) { // a module that cannot even be made: the program never ran
            r.ready = Promise.reject(e);
            r.done = true;
            if (mine()) {
                setState('failed');
                keys.release(false);
            }
            finish();
        }
        r.ready.then(function () {
            if (mine()) keys.release(true);
        }, function () {});
        return r.ready;
    }

    // Starts loading a program at once: its script name.js, which defines
    // the module factory named factoryName, and the compilation of its
    // name.wasm, both while the page still fetches what the program is to
    // read. Resolves to a factory for run() that instantiates the compiled
    // module; rejects when either cannot be had.
    function load(name, factoryName) {
        var compiled = fetch(name + '.wasm').then(function (response) {
            if (!response.ok) throw new Error(name + '.wasm: ' + response.status + ' ' + response.statusText);
            // Compiled as it arrives where the server calls it
            // application/wasm; otherwise once it is all there.
            return WebAssembly.compileStreaming(response.clone()).catch(function () {
                return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
            });
        });
        var script = new Promise(function (resolve, reject) {
            var element = document.createElement('script');
            element.src = name + '.js';
            element.onload = function () { resolve(window[factoryName]); };
            element.onerror = function () { reject(new Error(name + '.js cannot be loaded')); };
            document.head.appendChild(element);
        });
        return Promise.all([script, compiled]).then(function (loaded) {
            var factory = loaded[0], module = loaded[1];
            return function (settings) {
                settings.instantiateWasm = function (imports, receive) {
                    WebAssembly.instantiate(module, imports).then(function (instance) {
                        receive(instance, module);
                    }, settings.onAbort);
                    return {};
                };
                return factory(settings);
            };
        });
    }

    // Runs a program: factory is its module factory (or a promise of one,
    // from load); options (or a promise of them, such as files still being
    // fetched): files {path: bytes} handed to its file system before it
    // starts (the program's from then on), args its arguments, env variables
    // of its environment, onModule(module, FS) called before it starts (a
    // function it returns is called when the program has ended, before the
    // page says so), echo its output to the console as well.
    // The page shows how the program ended: its exit status, or for an
    // abnormal end (abort(), an exception no one caught, a trap) the status
    // the desktop would give (134, 139, 136) and a sentence saying why; the
    // state is then "exited". A program that could not be started leaves
    // the state "failed".
    // Resolves to the module once it has started, to null when a later
    // request came first; rejects with the options' error when this is
    // still the latest request (the page has then no program running).
    function run(factory, options) {
        var ticket = ++latest;
        giveWay();
        var superseded = new Promise(function (resolve) { giveWay = resolve; });
        setState('starting');
        document.body.dataset.frames = '0';
        delete document.body.dataset.status;
        keys.hold();
        var prepared = Promise.all([factory, options]);
        prepared.catch(function () {}); // reported below, if this request is still the latest
        var mine = function () { return ticket === latest; };
        var turn = turns.then(stopCurrent).then(function () {
            if (!mine()) return null;
            return Promise.race([prepared, superseded]).then(function (ready) {
                return mine() ? {ready: start(ready[0], ready[1], ticket)} : null;
            }, function (e) {
                if (!mine()) return null;
                keys.release(false);
                output.textContent = '';
                statusLine.textContent = '';
                setState('failed');
                throw e;
            });
        });
        // The next request's turn comes once this one's program is under
        // way (or this one gave way), not when it ends.
        turns = turn.then(function () {}, function () {});
        return turn.then(function (started) { return started && started.ready; });
    }

    function fetchBytes(url) {
        return fetch(url).then(function (response) {
            if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
            return response.arrayBuffer();
        }).then(function (buffer) { return new Uint8Array(buffer); });
    }

    // The largest file the page hands to a program: the page keeps the bytes
    // and gives each start a copy of its own, and a program has at most
    // 2 GiB of memory to read them into.
    var largestFile = 1024 * 1024 * 1024;

    // The bytes of a file from a file input. A file larger than largestFile,
    // a folder given there or a file gone since it was chosen cannot be
    // read: a clear error, not the browser's NotFoundError.
    function readFile(file) {
        if (file.size > largestFile) {
            return Promise.reject(new Error('"' + file.name + '" is too large: ' + file.size + ' bytes, and the page ' +
                'takes files of up to ' + largestFile + ' bytes (1 GiB)'));
        }
        return file.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); }, function () {
            throw new Error('"' + file.name + '" cannot be read: it is a folder, or gone since it was chosen; ' +
                'only a file can be used');
        });
    }

    // Offers every file a program writes as a download in box (an element
    // holding a <ul>), shown from the first file on: a file counts as
    // written when it is closed after being opened for writing. Its link is
    // made, or made again, once the program lets the page run (it waits for
    // input, or it has ended), and holds what the file held then: a file
    // closed many times in one go (a log written a line at a time) is read
    // once, not at every close. While a program keeps writing, links are
    // made again at most as often as keeps their copying under a
    // twentieth of the page's time. Files under /tmp, /dev and /proc, and
    // files gone by then, are left out. Returns the onModule for run();
    // each run starts a new list.
    function offerDownloads(box) {
        var list = box.querySelector('ul');
        var links = {};

        function offer(FS, path) {
            var bytes;
            try {
                bytes = FS.readFile(path);
            } catch (e) {
                return; // removed or renamed since it was closed
            }
            var name = path.replace(/^.*\//, '');
            var type = /\.bmp$/i.test(name) ? 'image/bmp' : 'application/octet-stream';
            var a = links[path];
            if (!a) {
                a = links[path] = document.createElement('a');
                var item = document.createElement('li');
                item.appendChild(a);
                list.appendChild(item);
            } else {
                URL.revokeObjectURL(a.href);
            }
            a.href = URL.createObjectURL(new Blob([bytes], {type: type}));
            a.download = name;
            a.textContent = name;
            box.hidden = false;
        }

        return function (module, FS) {
            for (var path in links) URL.revokeObjectURL(links[path].href);
            links = {};
            list.textContent = '';
            box.hidden = true;
            var closed = {};   // paths written and closed since their links were made
            var timer = null;  // the coming offerClosed
            var notBefore = 0; // when offerClosed may run next

            function offerClosed() {
                timer = null;
                var began = performance.now();
                var paths = Object.keys(closed);
                closed = {};
                paths.forEach(function (path) { offer(FS, path); });
                var now = performance.now();
                notBefore = now + 19 * (now - began);
            }

            var close = FS.close;
            FS.close = function (stream) {
                var written = (stream.flags & 3) !== 0; // O_WRONLY or O_RDWR
                var result = close.apply(this, arguments);
                if (written && stream.path && !/^\/(tmp|dev|proc)\//.test(stream.path)) {
                    closed[stream.path] = true;
                    // Runs once the program lets the page run.
                    if (timer === null) timer = setTimeout(offerClosed, Math.max(0, notBefore - performance.now()));
                }
                return result;
            };
            // At the end, what is left is offered at once.
            return function () {
                if (timer !== null) clearTimeout(timer);
                offerClosed();
            };
        };
    }

    // The page pixo_add_page makes: runs the program with settings.args,
    // after the files named in settings.files, fetched from beside the page,
    // are put in its working folder. Files chosen in #files join them and
    // the program starts again; a script of input chosen in #script runs it
    // on that script (PIXO_SCRIPT); files it writes (a script's shots among
    // them) are offered in #downloads.
    function standard(factory, settings) {
        var files = {};
        var env = {};
        var input = document.getElementById('files');
        var scriptInput = document.getElementById('script');
        var onModule = offerDownloads(document.getElementById('downloads'));
        // The names are the files' own, beside the page: a '#', '%' or '?'
        // in one is no part of a URL's path as it stands.
        var fetched = Promise.all(settings.files.map(function (name) {
            return fetchBytes(encodeURIComponent(name)).then(function (bytes) { files[name] = bytes; });
        }));

        function start(ready) {
            return run(factory, ready.then(function () {
                // Copies: the program's file system owns what it is given
                // and may write into it, and a later start needs the files
                // as they were fetched or chosen.
                var copies = {};
                for (var name in files) copies[name] = files[name].slice();
                return {files: copies, args: settings.args, env: env, onModule: onModule};
            })).catch(function (e) {
                say('The program cannot start: ' + e.message);
            });
        }

        // Each choice starts once every earlier choice has been read (a large
        // file chosen first would otherwise be missing from a later start);
        // an earlier choice that could not be read was reported by its own.
        var chosenSoFar = fetched;
        input.addEventListener('change', function () {
            var chosen = Array.prototype.slice.call(input.files);
            input.blur(); // keys go to the program again
            var read = Promise.all([fetched, chosenSoFar.catch(function () {})]).then(function () {
                return Promise.all(chosen.map(function (file) {
                    return readFile(file).then(function (bytes) { files[file.name] = bytes; });
                }));
            });
            chosenSoFar = read;
            start(read);
        });
        if (scriptInput) scriptInput.addEventListener('change', function () {
            var chosen = scriptInput.files[0];
            scriptInput.blur();
            var read = Promise.all([fetched, chosenSoFar.catch(function () {})]).then(function () {
                if (!chosen) {
                    delete env.PIXO_SCRIPT;
                    return;
                }
                return readFile(chosen).then(function (bytes) {
                    files[chosen.name] = bytes;
                    env.PIXO_SCRIPT = chosen.name;
                });
            });
            chosenSoFar = read;
            start(read);
        });
        return start(fetched);
    }

    return {load: load, run: run, say: say, fetchBytes: fetchBytes, readFile: readFile, offerDownloads: offerDownloads,
        standard: standard};
})();
