// The playground's build against the desktop's: examples/game.cpp built in
// the page with the compiler loaded (Run pressed to the program's first
// frame, in headless Chromium) and built natively (clang++ -O1, compile and
// link against the desktop build's libpixo.a), in turns, the order swapped
// every round; median and range of each and of their ratio (target: at most
// 3). Also the first visit (a browser with an empty cache: the bytes the
// page fetches and the time until the compiler is ready, on loopback) and
// the browser's memory after 1 and after 10 runs of the game.
// Usage: node bench/playground_build.js SITE-DIR DESKTOP-BUILD-DIR [ROUNDS]
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const root = path.join(__dirname, '..');
const puppeteer = require(path.join(root, 'tests', 'web', 'node_modules', 'puppeteer-core'));
const {serve} = require(path.join(root, 'tools', 'serve.js'));

const [site, desktop, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs) => `${Math.min(...xs).toFixed(2)} to ${Math.max(...xs).toFixed(2)}`;

function nativeBuild() {
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'sdl', 'SDL_ttf'], {encoding: 'utf8'}).trim().split(/\s+/);
    const out = path.join(os.tmpdir(), `pixo-game-native-${process.pid}`);
    const t0 = process.hrtime.bigint();
    const r = spawnSync('clang++', ['-std=c++17', '-O1', '-I', path.join(root, 'include'), path.join(root, 'examples', 'game.cpp'),
        path.join(desktop, 'libpixo.a'), ...flags, '-lX11', '-o', out], {encoding: 'utf8'});
    const s = Number(process.hrtime.bigint() - t0) / 1e9;
    if (r.status !== 0) throw new Error('the native build failed: ' + r.stderr);
    fs.rmSync(out, {force: true});
    return s;
}

// The resident memory of the browser and all its processes, in MB.
function browserMemory(pid) {
    const all = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d));
    const parent = new Map();
    for (const p of all) {
        try {
            parent.set(p, fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
        } catch (e) {
            // gone meanwhile
        }
    }
    const inTree = (p) => {
        for (let q = p; q && q !== '1' && q !== '0'; q = parent.get(q)) if (q === String(pid)) return true;
        return false;
    };
    let kb = 0;
    for (const p of all.filter(inTree)) {
        try {
            const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p}/status`, 'utf8'));
            if (m) kb += Number(m[1]);
        } catch (e) {
            // gone meanwhile
        }
    }
    return kb / 1024;
}

(async () => {
    const server = await serve(site);
    const base = `http://127.0.0.1:${server.address().port}`;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pixo-bench-profile-'));
    const browser = await puppeteer.launch({
        executablePath: process.env.PIXO_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        userDataDir: profile,
        args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    });
    let ok = true;
    try {
        // The first visit: every byte the site sends the page and its
        // workers, and the time until the compiler is ready.
        let bytes = 0;
        const counting = (req, res) => {
            // serve.js gives its headers to writeHead: read them as sent.
            res.on('finish', () => {
                const m = /content-length: (\d+)/i.exec(res._header || '');
                if (m && req.method === 'GET') bytes += Number(m[1]);
            });
        };
        server.on('request', counting);
        const page = await browser.newPage();
        const t0 = Date.now();
        await page.goto(`${base}/playground.html?src=playground/examples/game.cpp`);
        await page.waitForFunction(() => document.body.dataset.state === 'ready', {timeout: 600000, polling: 100});
        const firstVisit = (Date.now() - t0) / 1000;
        server.off('request', counting);
        console.log(`first visit, empty cache: ${(bytes / 1048576).toFixed(1)} MB fetched, compiler ready after ${firstVisit.toFixed(1)} s`);

        // A Run: from the press to the first frame, measured in the page.
        const runOnce = async () => {
            const ms = await page.evaluate(() => new Promise((resolve) => {
                const t = performance.now();
                const seen = new MutationObserver(() => {
                    if (Number(document.body.dataset.frames) > 0 && document.body.dataset.state === 'running') {
                        seen.disconnect();
                        resolve(performance.now() - t);
                    }
                });
                seen.observe(document.body, {attributes: true});
                document.getElementById('run').click();
            }));
            await page.click('#stop');
            await page.waitForFunction(() => document.body.dataset.state === 'exited', {timeout: 10000});
            return ms / 1000;
        };
        await runOnce(); // the compiler's code compiled and warm
        const memoryAfterOne = browserMemory(browser.process().pid);

        const page_s = [], native_s = [], ratio = [];
        for (let i = 0; i < rounds; ++i) {
            let p, n;
            if (i % 2 === 0) {
                p = await runOnce();
                n = nativeBuild();
            } else {
                n = nativeBuild();
                p = await runOnce();
            }
            page_s.push(p);
            native_s.push(n);
            ratio.push(p / n);
        }
        console.log(`warm build of examples/game.cpp, Run to first frame in the page: median ${median(page_s).toFixed(2)} s (${range(page_s)})`);
        console.log(`native clang++ -O1 compile and link: median ${median(native_s).toFixed(2)} s (${range(native_s)})`);
        const r = median(ratio);
        console.log(`page / native: ${r.toFixed(2)} (${range(ratio)}), target at most 3`);
        if (r > 3) ok = false;

        for (let i = 0; i < 10 - 1 - rounds && i < 10; ++i) await runOnce();
        const memoryAfterTen = browserMemory(browser.process().pid);
        console.log(`browser memory (all its processes): ${memoryAfterOne.toFixed(0)} MB after 1 run, ${memoryAfterTen.toFixed(0)} MB after ${Math.max(10, rounds + 1)} runs`);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, {recursive: true, force: true});
    }
    process.exit(ok ? 0 : 1);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
