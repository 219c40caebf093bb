// The pictures the pages must show, computed from a map file alone by the
// tests' oracle, and what the screen shows.
'use strict';

const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {PNG} = require('pngjs');

// A map as the program reads it, for choosing where to press: width,
// height, then the depths column by column; d(x, y). The text is kept in a
// file for the oracle.
// Maps' folders, removed when the process ends.
const mapFolders = [];
process.on('exit', () => {
    for (const dir of mapFolders) fs.rmSync(dir, {recursive: true, force: true});
});

function parseMap(text) {
    const n = text.trim().split(/\s+/).map(Number);
    const w = n[0], h = n[1];
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-map-'));
    mapFolders.push(dir);
    const file = path.join(dir, 'terkep.txt');
    fs.writeFileSync(file, text);
    return {w, h, file, d: (x, y) => n[2 + x * h + y] || 0};
}

// The pictures computed from the rules by the tests' oracle (tests/oracle,
// the program PIXO_ORACLE names), 0xRRGGBB per pixel, row by row: the map,
// then the map after a left press at each [x, y] of presses.
function pictures(m, presses = []) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-oracle-'));
    const out = path.join(dir, 'pictures');
    let bytes;
    try {
        const size = execFileSync(process.execPath, [process.env.PIXO_ORACLE, m.file, out, ...presses.flat().map(String)],
            {encoding: 'utf8'}).trim().split(' ').map(Number);
        assert.deepStrictEqual(size, [m.w, m.h], 'the oracle read the map as the test did');
        bytes = fs.readFileSync(out);
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
    const n = m.w * m.h;
    const all = new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
    return Array.from({length: presses.length + 1}, (_, i) => all.slice(i * n, (i + 1) * n));
}
const render = (m) => pictures(m)[0];
// After a left press: a launch on a deep cell, the refusal otherwise.
const afterPress = (m, x, y) => pictures(m, [[x, y]])[1];

function decode(png) {
    const img = PNG.sync.read(png);
    const px = new Uint32Array(img.width * img.height);
    for (let i = 0; i < px.length; ++i)
        px[i] = (img.data[4 * i] << 16) | (img.data[4 * i + 1] << 8) | img.data[4 * i + 2];
    return {w: img.width, h: img.height, px};
}

function differing(actual, expected) {
    let n = 0;
    for (let i = 0; i < expected.length; ++i) if (actual.px[i] !== expected[i]) ++n;
    return n;
}

function assertPicture(actual, m, expected, what) {
    assert.deepStrictEqual([actual.w, actual.h], [m.w, m.h], `${what}: canvas size`);
    assert.strictEqual(differing(actual, expected), 0, `${what}: pixels differing`);
}

// Launch spots: the deep cells nearest to a few fixed points of the map.
function deepCells(m, count) {
    const spots = [];
    for (let k = 1; k <= count; ++k) {
        const tx = Math.floor((m.w * k) / (count + 1)), ty = Math.floor((m.h * (count + 1 - k)) / (count + 1));
        let best = null;
        for (let x = 0; x < m.w; ++x)
            for (let y = 0; y < m.h; ++y)
                if (m.d(x, y) < -9) {
                    const dist = (x - tx) ** 2 + (y - ty) ** 2;
                    if (!best || dist < best[2]) best = [x, y, dist];
                }
        if (best) spots.push(best.slice(0, 2));
    }
    return spots;
}

module.exports = {parseMap, pictures, render, afterPress, decode, differing, assertPicture, deepCells};
