// The browser side of bench/web_vs_desktop: drone-reach's page in headless
// Chromium on the lake map.
//   - sizes of the program's wasm and JavaScript, raw and gzip-compressed;
//   - first frame: the page's navigation to the first presentation;
//   - press response: the press's DOM event to the last presentation of its
//     response, launches at (345, 260) and refusals at (10, 10) in turns;
//   - idle: the page's main-thread task time over 3 s without input.
// Medians over 5 page loads, in milliseconds.
// Usage: node bench/web_measure.js SITE-DIR
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, state, framesAtLeast} = require('../tests/web/harness');

const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

(async () => {
    const site = process.argv[2];
    for (const name of ['drone-reach', 'pixo-demo'])
        for (const ext of ['wasm', 'js']) {
            const bytes = fs.readFileSync(path.join(site, `${name}.${ext}`));
            console.log(`browser ${name}.${ext}: ${kb(bytes.length)} (${kb(zlib.gzipSync(bytes, {level: 9}).length)} gzip)`);
        }
    const server = await serve(site);
    const browser = await launch();
    const first = [], press = [], idle = [];
    for (let run = 0; run < 5; ++run) {
        const page = await browser.newPage();
        await page.setViewport({width: 1200, height: 900});
        await page.evaluateOnNewDocument(() => {
            window.addEventListener('mousedown', (e) => { window.pressAt = e.timeStamp; }, true);
        });
        await page.goto(`http://127.0.0.1:${server.address().port}/drone-reach.html?map=lake`);
        await framesAtLeast(page, 1);
        first.push(Number((await state(page)).firstFrame));
        const box = await (await page.$('#canvas')).boundingBox();
        for (let i = 0; i < 6; ++i) {
            const [x, y] = i % 2 ? [10, 10] : [345, 260];
            const before = Number((await state(page)).frames);
            await page.mouse.click(box.x + x + 0.5, box.y + y + 0.5);
            await framesAtLeast(page, before + 1);
            await new Promise((r) => setTimeout(r, 100)); // later presentations of the response
            const s = await state(page);
            press.push(Number(s.lastFrame) - (await page.evaluate(() => window.pressAt)));
        }
        const session = await page.createCDPSession();
        await session.send('Performance.enable');
        const task = async () => (await session.send('Performance.getMetrics')).metrics
            .find((m) => m.name === 'TaskDuration').value;
        const t0 = await task();
        await new Promise((r) => setTimeout(r, 3000));
        idle.push((await task() - t0) * 1000);
        await page.close();
    }
    console.log(`browser first frame: ${median(first).toFixed(1)} ms`);
    console.log(`browser press response: ${median(press).toFixed(1)} ms`);
    console.log(`browser idle: ${median(idle).toFixed(1)} ms of main-thread tasks in 3 s`);
    await browser.close();
    server.close();
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
