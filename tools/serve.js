// A static file server for the browser pages, on loopback only.
// Usage: node tools/serve.js DIR [PORT]   (PORT 0 or none: a free port)
// As a module: serve(dir, port) resolves to the listening http.Server.
//
// Only regular files whose real path (symbolic links resolved) lies inside
// the folder's real path are served, to GET and HEAD, checked on the file
// once it is open, and sent as the client reads, so that memory stays
// bounded however large the file and slow the client. A request that cannot
// be a path (bad percent-encoding, a NUL byte) gets 400; anything else
// outside the folder or missing gets 404, another method 405. Requests
// whose Host header does not name this server's loopback address and port
// get 421 Misdirected Request: that is what a page of another site sees
// after pointing its own name at 127.0.0.1 (DNS rebinding), so it cannot
// read the site through the visitor's browser.
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');
const {pipeline} = require('stream');

const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.css': 'text/css', '.txt': 'text/plain; charset=utf-8', '.ttf': 'font/ttf', '.png': 'image/png',
};

const address = '127.0.0.1';

// The path a request names, decoded, or null when it names none.
function requestPath(url) {
    if (!url.startsWith('/')) return null;
    const raw = url.replace(/[?#].*$/s, '');
    let rel;
    try {
        rel = decodeURIComponent(raw);
    } catch (e) {
        return null; // malformed percent-encoding or UTF-8
    }
    if (rel.includes('\0')) return null;
    return rel.endsWith('/') ? rel + 'index.html' : rel;
}

// The Host values that name this server: the loopback address or localhost
// with the port, and without it where the port is HTTP's default.
function hostAllowed(host, port) {
    if (typeof host !== 'string') return false;
    const names = [address, 'localhost'];
    const h = host.toLowerCase();
    return names.some((n) => h === `${n}:${port}` || (port === 80 && h === n));
}

// The real path of an open file: on Linux the kernel's name for it; null
// where the system has no /proc/self/fd.
async function openedPath(handle) {
    try {
        return await fs.promises.readlink(`/proc/self/fd/${handle.fd}`);
    } catch (e) {
        return null;
    }
}

// The real path of the open file (its stat given) when it lies inside
// realRoot, or null. Where the system cannot name an open file, the path
// as it resolves now stands for it when it leads to the same device and
// inode: a path inside the folder to the very file opened.
async function realInside(realRoot, lexical, handle, stat) {
    const inside = (p) => (p !== null && p.startsWith(realRoot + path.sep) ? p : null);
    const named = await openedPath(handle);
    if (named !== null) return inside(named);
    try {
        const real = await fs.promises.realpath(lexical);
        const now = await fs.promises.stat(real);
        return now.dev === stat.dev && now.ino === stat.ino ? inside(real) : null;
    } catch (e) {
        return null;
    }
}

// The file for rel, opened, with its stat, when it is a regular file inside
// realRoot; null otherwise. The check is made on the file opened, after it
// is open: a folder on the way swapped for a link to elsewhere between a
// check and the open cannot hand out a file from outside.
async function openInside(realRoot, rel) {
    const lexical = path.join(realRoot, path.normalize(rel));
    if (!lexical.startsWith(realRoot + path.sep)) return null;
    // The path must lead inside as it stands too, so that what lies outside
    // (a device behind a link, say) is not even opened in the usual case.
    try {
        if (!(await fs.promises.realpath(lexical)).startsWith(realRoot + path.sep)) return null;
    } catch (e) {
        return null;
    }
    // O_NONBLOCK: a FIFO placed in the folder must not keep the request
    // waiting in open(); it is refused below as not a regular file.
    let handle;
    try {
        handle = await fs.promises.open(lexical, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY);
    } catch (e) {
        return null;
    }
    let stat = null, real = null;
    try {
        stat = await handle.stat();
        if (stat.isFile()) real = await realInside(realRoot, lexical, handle, stat);
    } catch (e) {
        real = null;
    }
    if (real === null) {
        await handle.close();
        return null;
    }
    return {handle, stat, real};
}

function serve(dir, port = 0) {
    const realRoot = fs.realpathSync(path.resolve(dir));
    // A missing Host is refused below like a wrong one (Node's own check
    // would answer 400 without the headers every answer here carries).
    const server = http.createServer({requireHostHeader: false}, async (req, res) => {
        const end = (status, headers = {}, body) => {
            res.writeHead(status, {'X-Content-Type-Options': 'nosniff', ...headers});
            res.end(body);
        };
        try {
            // Two Host headers make a request whose server is ambiguous (and
            // Node keeps only the first); none is refused as a wrong one.
            const hosts = req.rawHeaders.filter((h, i) => i % 2 === 0 && h.toLowerCase() === 'host').length;
            if (hosts > 1) return end(400);
            if (!hostAllowed(req.headers.host, server.address().port)) return end(421);
            if (req.method !== 'GET' && req.method !== 'HEAD') return end(405, {Allow: 'GET, HEAD'});
            const rel = requestPath(req.url);
            if (rel === null) return end(400);
            const file = await openInside(realRoot, rel);
            if (!file) return end(404);
            const headers = {
                'X-Content-Type-Options': 'nosniff',
                'Content-Type': types[path.extname(file.real)] || 'application/octet-stream',
                'Content-Length': String(file.stat.size),
            };
            if (req.method === 'HEAD' || file.stat.size === 0) {
                await file.handle.close();
                res.writeHead(200, headers);
                return res.end();
            }
            res.writeHead(200, headers);
            // The file as long as it was when opened, a piece at a time as
            // the client takes it, so that a slow client holds a buffer of
            // the stream's, not the file. A file that shrank meanwhile ends
            // the answer short, the connection closed, as a client can tell.
            const stream = file.handle.createReadStream({start: 0, end: file.stat.size - 1});
            pipeline(stream, res, (err) => {
                if (err || stream.bytesRead < file.stat.size) res.destroy();
            });
        } catch (e) {
            // A request that failed before its answer began; the server goes on.
            if (!res.headersSent) end(500);
            else res.destroy();
        }
    });
    // HTTP that cannot be parsed: Node's own answer, with the same header.
    server.on('clientError', (err, socket) => {
        if (err.code === 'ECONNRESET' || !socket.writable) return socket.destroy();
        const status = {HPE_HEADER_OVERFLOW: '431 Request Header Fields Too Large',
            ERR_HTTP_REQUEST_TIMEOUT: '408 Request Timeout'}[err.code] || '400 Bad Request';
        socket.end(`HTTP/1.1 ${status}\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n`);
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, address, () => resolve(server));
    });
}

module.exports = {serve};

if (require.main === module) {
    const [dir, port] = process.argv.slice(2);
    serve(dir, Number(port || 0)).then((server) => {
        const base = `http://${address}:${server.address().port}`;
        console.log(`Serving ${path.resolve(dir)} on ${base} (Ctrl+C stops)`);
        console.log(`  playground:  ${base}/playground.html   (write, build and run a program in the page)`);
        console.log(`  index:       ${base}/index.html   (every page: the playground, drone-reach, pixo-demo, the examples)`);
        console.log(`  drone-reach: ${base}/drone-reach.html   (another map: ${base}/drone-reach.html?map=coast)`);
        console.log(`  pixo-demo:   ${base}/pixo-demo.html`);
    }, (e) => {
        console.error(`serve: ${e.message}`);
        process.exit(2);
    });
}
