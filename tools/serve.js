// A static file server for the browser pages, on loopback only.
// Usage: node tools/serve.js DIR [PORT]   (PORT 0 or none: a free port)
// As a module: serve(dir, port) resolves to the listening http.Server.
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.css': 'text/css', '.txt': 'text/plain; charset=utf-8', '.ttf': 'font/ttf', '.png': 'image/png',
};

function serve(dir, port = 0) {
    const root = path.resolve(dir);
    const server = http.createServer((req, res) => {
        let rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
        if (rel.endsWith('/')) rel += 'index.html';
        const file = path.join(root, path.normalize(rel));
        // Nothing outside the folder is served.
        if (!file.startsWith(root + path.sep)) {
            res.writeHead(403);
            res.end();
            return;
        }
        fs.readFile(file, (err, data) => {
            if (err) {
                res.writeHead(404);
                res.end();
                return;
            }
            res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
            res.end(data);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve(server));
    });
}

module.exports = {serve};

if (require.main === module) {
    const [dir, port] = process.argv.slice(2);
    serve(dir, Number(port || 0)).then((server) => {
        const base = `http://127.0.0.1:${server.address().port}`;
        console.log(`Serving ${path.resolve(dir)} on ${base} (Ctrl+C stops)`);
        console.log(`  drone-reach: ${base}/drone-reach.html   (another map: ${base}/drone-reach.html?map=coast)`);
        console.log(`  pixo-demo:   ${base}/pixo-demo.html`);
    }, (e) => {
        console.error(`serve: ${e.message}`);
        process.exit(2);
    });
}
