// The loopback server (tools/serve.js) against hostile requests, sent as raw
// bytes: each row's status and headers, and after every row a plain request
// still answered (nothing a request sends ends the server). The site is
// served through a symbolic link to its folder, and holds links that lead
// out of it, a link that stays inside, a folder and a FIFO.
// Usage: node serve_test.js
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const {serve} = require(path.join(__dirname, '..', '..', 'tools', 'serve.js'));

let server, port, top;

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
