// Runs one pixo program at a time in the page: the program draws into
// <canvas id="canvas">, its standard output and error go to <pre id="output">
// and its exit status to <p id="status">. Starting another run first ends the
// running one (its input stream ends, as when a desktop window is closed).
//
// For tests and tools the page keeps its state on document.body.dataset:
// state ("running", "exited", "failed"), status (the exit status), frames
// (presentations so far), firstFrame and lastFrame (when the first and the
// latest presentation ended, in milliseconds since the page's navigation).
'use strict';

var pixoPage = (function () {
    var canvas = document.getElementById('canvas');
    var output = document.getElementById('output');
    var statusLine = document.getElementById('status');
    var running = null; // {module, ended: Promise}

    var echo = false; // also to the console (test runs)

    function say(text) {
        output.textContent += text + '\n';
        if (echo) console.log(text);
    }

    function setState(state) {
        document.body.dataset.state = state;
    }

    // Ends the running program, once it has started, by ending its input.
    function stop() {
        if (!running) return Promise.resolve();
        var r = running;
        running = null;
        return r.ready.then(function (m) {
            if (document.body.dataset.state === 'running') m._pixo_web_quit();
            return r.ended;
        }, function () {
            return r.ended; // it failed to start, and onAbort said so
        });
    }

    // factory: the program's module factory; options.files: {path: bytes}
    // written before it starts; options.args: its arguments;
    // options.onModule(module, FS) before it starts; options.echo: output
    // to the console as well.
    function run(factory, options) {
        return stop().then(function () {
            echo = !!options.echo;
            output.textContent = '';
            statusLine.textContent = '';
            document.body.dataset.frames = '0';
            delete document.body.dataset.status;
            setState('running');
            var finish;
            var ended = new Promise(function (resolve) { finish = resolve; });
            var r = {ready: null, ended: ended};
            running = r;
            var settings = {
                canvas: canvas,
                arguments: options.args || [],
                print: say,
                printErr: say,
                onPresent: function () {
                    var data = document.body.dataset;
                    data.frames = String(Number(data.frames) + 1);
                    data.lastFrame = String(performance.now());
                    if (data.frames === '1') data.firstFrame = data.lastFrame;
                },
                preRun: [function (m) {
                    var files = options.files || {};
                    for (var path in files) m.FS.writeFile(path, files[path]);
                    if (options.onModule) options.onModule(m, m.FS);
                }],
                onExit: function (code) {
                    statusLine.textContent = 'The program ended with status ' + code + '.';
                    document.body.dataset.status = String(code);
                    setState('exited');
                    finish();
                },
                onAbort: function (what) {
                    statusLine.textContent = 'The program stopped: ' + what;
                    setState('failed');
                    finish();
                },
            };
            r.ready = factory(settings);
            return r.ready;
        });
    }

    function fetchBytes(url) {
        return fetch(url).then(function (response) {
            if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
            return response.arrayBuffer();
        }).then(function (buffer) { return new Uint8Array(buffer); });
    }

    function readFile(file) {
        return file.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
    }

    return {run: run, stop: stop, say: say, fetchBytes: fetchBytes, readFile: readFile};
})();
