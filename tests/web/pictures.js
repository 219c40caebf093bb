// The pictures the pages must show, computed here from a map file alone by
// the rules (colours, the reach of a launch), and what the screen shows.
'use strict';

const assert = require('node:assert');
const {PNG} = require('pngjs');

// A map as the program reads it: width, height, then the depths column by
// column; d(x, y).
function parseMap(text) {
    const n = text.trim().split(/\s+/).map(Number);
    const w = n[0], h = n[1];
    return {w, h, d: (x, y) => n[2 + x * h + y] || 0};
}

// 0xRRGGBB per pixel, row by row.
function render(m) {
    const px = new Uint32Array(m.w * m.h);
    for (let x = 0; x < m.w; ++x)
        for (let y = 0; y < m.h; ++y) {
            const d = m.d(x, y);
            px[y * m.w + x] = (((d + 125) & 0xff) << 8) | (d < 0 ? 0xff : 0);
        }
    return px;
}

// The cells a launch at (x0, y0) paints black: breadth first over cells of
// depth 20 or less inside the disc of squared radius below 2500; those of
// depth 1 to 20 are painted.
function reach(m, x0, y0) {
    const inside = (x, y) => x >= 0 && y >= 0 && x < m.w && y < m.h && (x - x0) ** 2 + (y - y0) ** 2 < 2500;
    const seen = new Uint8Array(m.w * m.h);
    const painted = [];
    const queue = [];
    if (inside(x0, y0) && m.d(x0, y0) <= 20) {
        seen[y0 * m.w + x0] = 1;
        queue.push([x0, y0]);
    }
    for (let i = 0; i < queue.length; ++i) {
        const [x, y] = queue[i];
        if (m.d(x, y) >= 1) painted.push([x, y]);
        for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]])
            if (inside(nx, ny) && !seen[ny * m.w + nx] && m.d(nx, ny) <= 20) {
                seen[ny * m.w + nx] = 1;
                queue.push([nx, ny]);
            }
    }
    return painted;
}

function afterLaunch(m, x, y) {
    const px = render(m);
    for (let i = 0; i < 2; ++i)
        for (let j = 0; j < 2; ++j)
            if (x + i < m.w && y + j < m.h) px[(y + j) * m.w + x + i] = 0xff0000;
    for (const [rx, ry] of reach(m, x, y)) px[ry * m.w + rx] = 0;
    return px;
}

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

module.exports = {parseMap, render, reach, afterLaunch, decode, differing, assertPicture, deepCells};
