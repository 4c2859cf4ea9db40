// bench/watch's render figure: the watch's page until its fleet table shows N rows, against a
// static page holding the same table and styles, each in headless chromium, the median of five.
// Usage: node bench/watch-render.mjs URL ROWS WEB_DIR (WEB_DIR holds node_modules/playwright-core)
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [url, rowsText, web] = process.argv.slice(2);
const rows = Number(rowsText);
const { chromium } = await import(
    pathToFileURL(join(web, 'node_modules', 'playwright-core', 'index.mjs')).href);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
                                        args: ['--no-sandbox'] });
const page = await browser.newPage();

// Milliseconds from the navigation's start until the table holds `rows` rows.
async function renderTime(address) {
    await page.goto('about:blank');
    await page.goto(address, { waitUntil: 'commit' });
    await page.waitForFunction(
        (n) => document.querySelectorAll('#fleet-table tbody tr').length >= n, rows,
        { polling: 'raf', timeout: 60000 });
    return page.evaluate(() => performance.now());
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const live = [];
for (let i = 0; i < 5; ++i) live.push(await renderTime(url));

// The same table as a static page: the rendered document with its scripts taken out.
const html = await page.evaluate(() => {
    const copy = document.documentElement.cloneNode(true);
    copy.querySelectorAll('script').forEach((s) => s.remove());
    return '<!DOCTYPE html>' + copy.outerHTML;
});
const file = join(mkdtempSync(join(tmpdir(), 'watch-render-')), 'static.html');
writeFileSync(file, html);
const still = [];
for (let i = 0; i < 5; ++i) still.push(await renderTime(pathToFileURL(file).href));
await browser.close();

const a = median(live), b = median(still);
console.log(`${rows} rows: page ${a.toFixed(0)} ms, static ${b.toFixed(0)} ms: ratio ` +
            `${(a / b).toFixed(2)} (goal: at most 2)`);
