// A script's shots: the desktop build's programs run under a script
// (PIXO_SCRIPT, no display), and the shots a page offers as downloads, for
// comparing the two.
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');

// The desktop build whose programs the pages' shots are compared with, and
// the scripts both run on.
const desktop = process.env.PIXO_DESKTOP_BUILD;
const scripts = path.join(__dirname, '..', 'checking', 'scripts');

// The BMP files a program wrote, by name.
function bmpFiles(dir) {
    const out = {};
    for (const name of fs.readdirSync(dir).filter((n) => n.endsWith('.bmp')).sort()) out[name] = fs.readFileSync(path.join(dir, name));
    return out;
}

// 24-bit bottom-up BMPs as SDL writes them: the pixels that differ.
function pixelsDiffering(a, b) {
    const w = a.readInt32LE(18), h = a.readInt32LE(22);
    if (w !== b.readInt32LE(18) || h !== b.readInt32LE(22)) return Infinity;
    const pitch = (w * 3 + 3) & ~3, off = a.readUInt32LE(10);
    let n = 0;
    for (let y = 0; y < h; ++y)
        for (let x = 0; x < w; ++x) {
            const i = off + y * pitch + 3 * x;
            if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
        }
    return n;
}

// What the desktop's program shows under the script: its shots.
function desktopShots(program, script, files) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-desktop-'));
    try {
        for (const f of files) fs.copyFileSync(f, path.join(dir, path.basename(f)));
        const env = {...process.env, PIXO_SCRIPT: script};
        delete env.DISPLAY;
        const r = spawnSync(program, [], {cwd: dir, env, encoding: 'utf8', timeout: 60000});
        assert.strictEqual(r.status, 0, `${program} under ${script}: ${r.stderr}`);
        return bmpFiles(dir);
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

// The shots a page offers as downloads, by name.
async function offeredShots(page, count) {
    await page.waitForFunction((n) => document.querySelectorAll('#downloads a').length >= n, {}, count);
    const shots = await page.$$eval('#downloads a', (as) => Promise.all(as.map(async (a) => {
        const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return [a.textContent, btoa(binary)];
    })));
    return Object.fromEntries(shots.map(([name, b64]) => [name, Buffer.from(b64, 'base64')]));
}

// Every shot of expected is among got, to the pixel and to the byte.
function assertSameShots(got, expected) {
    for (const [name, bytes] of Object.entries(expected)) {
        assert.ok(got[name], `the page's run took ${name}`);
        assert.strictEqual(pixelsDiffering(got[name], bytes), 0, `${name}: pixels differing`);
        assert.ok(got[name].equals(bytes), `${name}: the same file`);
    }
}

module.exports = {desktop, scripts, desktopShots, offeredShots, assertSameShots, pixelsDiffering};
