// The loopback server (tools/serve.js) against hostile requests, sent as raw
// bytes: each row's status and headers, and after every row a plain request
// still answered (nothing a request sends ends the server). The site is
// served through a symbolic link to its folder, and holds links that lead
// out of it, a link that stays inside, a folder, a FIFO, a file larger than
// a whole read can take, and a folder that another process swaps for a link
// to outside while it is requested.
// Usage: node serve_test.js
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const {serve} = require(path.join(__dirname, '..', '..', 'tools', 'serve.js'));

let server, port, top;
const hugeSize = 3 * 1024 ** 3; // beyond the 2 GiB a buffer (and readFile) can hold

test.before(async () => {
    top = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-serve-'));
    const site = path.join(top, 'site');
    fs.mkdirSync(path.join(site, 'sub'), {recursive: true});
    fs.writeFileSync(path.join(site, 'index.html'), '<p>index</p>');
    fs.writeFileSync(path.join(site, 'a b.txt'), 'spaced');
    fs.writeFileSync(path.join(site, 'sub', 'inner.txt'), 'inner');
    fs.mkdirSync(path.join(top, 'outside'));
    fs.writeFileSync(path.join(top, 'outside', 'secret.txt'), 'SECRET');
    fs.symlinkSync(path.join(top, 'outside'), path.join(site, 'out'));           // a folder outside
    fs.symlinkSync(path.join(top, 'outside', 'secret.txt'), path.join(site, 'pw')); // a file outside
    fs.symlinkSync('../site-other', path.join(site, 'sibling'));                 // a look-alike prefix
    fs.mkdirSync(path.join(top, 'site-other'));
    fs.writeFileSync(path.join(top, 'site-other', 'secret.txt'), 'SECRET');
    fs.symlinkSync('index.html', path.join(site, 'alias.html'));                // stays inside
    execFileSync('mkfifo', [path.join(site, 'pipe.txt')]);
    // Sparse: it takes no room on the disk.
    const huge = fs.openSync(path.join(site, 'huge.bin'), 'w');
    fs.ftruncateSync(huge, hugeSize);
    fs.closeSync(huge);
    fs.symlinkSync(site, path.join(top, 'link-to-site'));
    server = await serve(path.join(top, 'link-to-site'));
    port = server.address().port;
});
test.after(() => {
    server.close();
    fs.rmSync(top, {recursive: true, force: true});
});

// Sends raw bytes on a new connection and parses the answer.
function send(raw) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        const chunks = [];
        socket.setTimeout(5000, () => {
            socket.destroy();
            reject(new Error('no answer within 5 s'));
        });
        socket.on('data', (b) => chunks.push(b));
        socket.on('error', reject);
        socket.on('end', () => {
            const text = Buffer.concat(chunks).toString('latin1');
            const [head, ...rest] = text.split('\r\n\r\n');
            const [statusLine, ...lines] = head.split('\r\n');
            const headers = {};
            for (const l of lines) {
                const i = l.indexOf(':');
                headers[l.slice(0, i).toLowerCase()] = l.slice(i + 1).trim();
            }
            resolve({status: Number(statusLine.split(' ')[1]), headers, body: rest.join('\r\n\r\n')});
        });
        socket.write(raw);
    });
}

function request(method, target, headers, version = '1.1') {
    const h = headers === undefined ? `Host: 127.0.0.1:${port}\r\n` : headers;
    return send(`${method} ${target} HTTP/${version}\r\n${h}Connection: close\r\n\r\n`);
}

// [what, method, target, headers (undefined: the server's own Host),
//  status, body (undefined: not checked), HTTP version (default 1.1)]
const rows = () => [
    ['the index', 'GET', '/', undefined, 200, '<p>index</p>'],
    ['a percent-encoded name', 'GET', '/a%20b.txt', undefined, 200, 'spaced'],
    ['a link inside the folder', 'GET', '/alias.html', undefined, 200, '<p>index</p>'],
    ['a file in a subfolder', 'GET', '/sub/inner.txt?x=1', undefined, 200, 'inner'],
    ['HEAD: headers, no body', 'HEAD', '/index.html', undefined, 200, ''],
    ['a lone percent sign', 'GET', '/%', undefined, 400],
    ['an overlong UTF-8 dot', 'GET', '/%C0%AE', undefined, 400],
    ['a truncated escape', 'GET', '/index.html%E2%82', undefined, 400],
    ['a NUL byte', 'GET', '/index.html%00.txt', undefined, 400],
    ['a target that is no path', 'GET', 'http://127.0.0.1/index.html', undefined, 400],
    ['dot segments', 'GET', '/../../../../etc/passwd', undefined, 404],
    ['encoded dot segments', 'GET', '/%2e%2e/%2e%2e/%2e%2e/etc/passwd', undefined, 404],
    ['an encoded slash', 'GET', '/..%2f..%2foutside%2fsecret.txt', undefined, 404],
    ['a link to a folder outside', 'GET', '/out/secret.txt', undefined, 404],
    ['a link to a file outside', 'GET', '/pw', undefined, 404],
    ['a link to a look-alike folder', 'GET', '/sibling/secret.txt', undefined, 404],
    ['a folder', 'GET', '/sub', undefined, 404],
    ['a folder without an index', 'GET', '/sub/', undefined, 404],
    ['a FIFO', 'GET', '/pipe.txt', undefined, 404],
    ['a missing file', 'GET', '/nowhere.html', undefined, 404],
    ['POST', 'POST', '/index.html', undefined, 405],
    ['DELETE', 'DELETE', '/index.html', undefined, 405],
    ['OPTIONS *', 'OPTIONS', '*', undefined, 405],
    ['another host name (DNS rebinding)', 'GET', '/index.html', `Host: evil.example:${port}\r\n`, 421],
    ['another port', 'GET', '/index.html', `Host: 127.0.0.1:${port + 1}\r\n`, 421],
    ['no port', 'GET', '/index.html', 'Host: 127.0.0.1\r\n', 421],
    ['no Host header', 'GET', '/index.html', '', 421],
    ['two Host headers, ours first', 'GET', '/index.html', `Host: 127.0.0.1:${port}\r\nHost: evil.example\r\n`, 400],
    ['two Host headers, ours last', 'GET', '/index.html', `Host: evil.example\r\nHost: 127.0.0.1:${port}\r\n`, 400],
    ['no Host header, HTTP/1.0', 'GET', '/index.html', '', 421, undefined, '1.0'],
    ['localhost', 'GET', '/index.html', `Host: LocalHost:${port}\r\n`, 200, '<p>index</p>'],
];

test('each request gets its status, nosniff, and the server goes on', async () => {
    for (const [what, method, target, headers, status, body, version] of rows()) {
        const r = await request(method, target, headers, version);
        assert.strictEqual(r.status, status, what);
        assert.strictEqual(r.headers['x-content-type-options'], 'nosniff', what);
        assert.ok(!r.body.includes('SECRET'), `${what}: a file outside the folder was served`);
        if (body !== undefined) assert.strictEqual(r.body, body, what);
        if (status === 405) assert.strictEqual(r.headers.allow, 'GET, HEAD', what);
        if (method === 'HEAD') assert.strictEqual(r.headers['content-length'], '12', what);
        const after = await request('GET', '/index.html');
        assert.strictEqual(after.status, 200, `after ${what}: the server answers`);
    }
});

test('malformed HTTP gets 400 and the server goes on', async () => {
    for (const raw of ['GARBAGE\r\n\r\n', 'GET / HTTP/1.1\r\nHost: a\r\nHost\r\n\r\n', '\0\0\0\r\n\r\n']) {
        const r = await send(raw);
        assert.strictEqual(r.status, 400, JSON.stringify(raw));
        assert.strictEqual(r.headers['x-content-type-options'], 'nosniff', JSON.stringify(raw));
        assert.strictEqual((await request('GET', '/index.html')).status, 200, `after ${JSON.stringify(raw)}`);
    }
});

// The status line, headers and first body bytes (up to 1 KiB) of a GET,
// read while the rest of the body may still be on its way; the connection
// is then dropped.
function head(target) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        let got = Buffer.alloc(0);
        const answer = () => {
            socket.destroy();
            const end = got.indexOf('\r\n\r\n');
            if (end < 0) return reject(new Error(`no whole head: ${JSON.stringify(got.toString('latin1'))}`));
            const [statusLine, ...lines] = got.toString('latin1', 0, end).split('\r\n');
            const headers = {};
            for (const l of lines) headers[l.slice(0, l.indexOf(':')).toLowerCase()] = l.slice(l.indexOf(':') + 1).trim();
            resolve({status: Number(statusLine.split(' ')[1]), headers, first: got.subarray(end + 4, end + 4 + 1024)});
        };
        socket.setTimeout(10000, answer);
        socket.on('error', reject);
        socket.on('close', answer);
        socket.on('data', (b) => {
            got = Buffer.concat([got, b]);
            const end = got.indexOf('\r\n\r\n');
            if (end >= 0 && got.length >= end + 4 + 1024) answer();
        });
        socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`);
    });
}

test('a file larger than a read can hold is sent as the client takes it', async () => {
    const r = await head('/huge.bin');
    assert.strictEqual(r.status, 200);
    assert.strictEqual(r.headers['content-length'], String(hugeSize));
    assert.ok(r.first.equals(Buffer.alloc(1024)), 'its first bytes');
    assert.strictEqual((await request('GET', '/index.html')).status, 200, 'the server goes on');
});

test('a folder swapped for a link to outside while it is requested never hands out a file outside', async () => {
    const site = path.join(top, 'site');
    fs.mkdirSync(path.join(site, 'swap'));
    fs.writeFileSync(path.join(site, 'swap', 'secret.txt'), 'inside');
    // Another process puts the folder and the link in its place in turn, as
    // fast as it can, for as long as the requests go on.
    const racer = spawn(process.execPath, ['-e', `
        const fs = require('fs');
        const [swap, real, link, outside] = process.argv.slice(1);
        fs.symlinkSync(outside, link);
        fs.renameSync(swap, real);
        for (;;) {
            fs.renameSync(link, swap); fs.renameSync(swap, link);
            fs.renameSync(real, swap); fs.renameSync(swap, real);
        }`, path.join(site, 'swap'), path.join(top, 'swap-real'), path.join(top, 'swap-link'),
    path.join(top, 'outside')], {stdio: 'ignore'});
    const seen = {};
    try {
        const until = Date.now() + 4000;
        while (Date.now() < until) {
            const r = await request('GET', '/swap/secret.txt');
            const what = r.body === 'SECRET' ? 'outside' : `${r.status} ${r.body === 'inside' ? 'inside' : ''}`;
            seen[what] = (seen[what] || 0) + 1;
        }
    } finally {
        racer.kill('SIGKILL');
    }
    assert.strictEqual(seen.outside, undefined, JSON.stringify(seen));
    // The race ran: requests found the folder in its place, and not.
    assert.ok(seen['200 inside'] > 0 && seen['404 '] > 0, JSON.stringify(seen));
});
