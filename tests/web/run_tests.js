// Runs a test program's page in headless Chromium, relays its output and
// passes when it exits with status 0 after GoogleTest's summary reports N
// tests passed and none failed.
// Usage: node run_tests.js SITE-DIR PAGE
'use strict';

const {serve, launch, open, ended} = require('./harness');

(async () => {
    const [root, pagePath] = process.argv.slice(2);
    const server = await serve(root);
    const browser = await launch();
    let ok = false;
    try {
        const page = await open(browser, `http://127.0.0.1:${server.address().port}/${pagePath}`);
        const s = await ended(page, 240000);
        process.stdout.write(s.output);
        const passed = /^\[  PASSED  \] (\d+) tests?\.$/m.exec(s.output);
        ok = s.state === 'exited' && s.status === '0' && passed !== null && Number(passed[1]) > 0 &&
             !/^\[  FAILED  \]/m.test(s.output) && page.problems.length === 0;
        if (!ok) console.log(`state ${s.state}, status ${s.status}, page errors: ${page.problems.join('; ')}`);
    } finally {
        await browser.close();
        server.close();
    }
    process.exit(ok ? 0 : 1);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
