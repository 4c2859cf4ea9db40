// The watch's page in chromium against the simulated fleet: the table lists the fleet, a
// controller switched off turns Missing without a reload, and Identify on the page reaches the
// controller.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, simulatedFleet, simulatorState, startWatch, switchOff } from './watchHarness.mjs';

let watch;
let browser;
let page;

before(async () => {
  watch = await startWatch();
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(watch.url);
  await page.locator('#connection.live').waitFor();
});

after(async () => {
  await browser?.close();
  await watch?.stop();
});

const row = (mac) => page.locator(`#fleet-table tbody tr[data-mac="${mac}"]`);
const cell = (mac, key) => row(mac).locator(`td[data-key="${key}"]`);

test('the table lists every controller of the fleet, and a row opens its details', async () => {
  const fleet = simulatedFleet();
  await page.locator('#fleet-table tbody tr').nth(fleet.length - 1).waitFor();
  assert.equal(await page.locator('#fleet-table tbody tr').count(), fleet.length);
  for (const controller of fleet) {
    assert.equal(await cell(controller.mac, 'ip').textContent(), controller.ip);
    assert.equal(await cell(controller.mac, 'status').textContent(), 'Found');
  }
  const first = fleet[0];
  await cell(first.mac, 'nickname').click();
  const details = page.locator('#details');
  await details.waitFor();
  assert.match(await details.textContent(), new RegExp(first.mac));
  assert.equal(await page.locator('#event-table tbody tr td.kind-found').count(), fleet.length);
});

test('identify on the page reaches the controller, and off again', async () => {
  const target = simulatedFleet()[0];
  const button = row(target.mac).getByRole('button', { name: 'Identify' });
  await button.click();
  await page.waitForFunction((mac) => document.querySelector(
    `#fleet-table tr[data-mac="${mac}"] button.identify`)?.getAttribute('aria-pressed') === 'true',
  target.mac);
  assert.equal(simulatorState(target.ip).identify.on, true);
  await row(target.mac).getByRole('button', { name: 'Identify' }).click();
  await page.waitForFunction((mac) => document.querySelector(
    `#fleet-table tr[data-mac="${mac}"] button.identify`)?.getAttribute('aria-pressed') === 'false',
  target.mac);
  assert.equal(simulatorState(target.ip).identify.on, false);
  assert.equal(await page.locator('#action-message').isHidden(), true);
});

test('a controller switched off turns Missing without a reload within three intervals', async () => {
  const target = simulatedFleet()[1];
  await page.evaluate(() => { window.notReloaded = true; });
  switchOff(target.ip);
  // Two polls unanswered make it missing; the third interval is the page's.
  await page.waitForFunction(
    (mac) => document.querySelector(`#fleet-table tr[data-mac="${mac}"]`)
      ?.classList.contains('missing'),
    target.mac, { timeout: 3 * watch.every * 1000 });
  assert.equal(await cell(target.mac, 'status').textContent(), 'Missing');
  assert.equal(await page.evaluate(() => window.notReloaded), true);
  assert.equal(await page.locator('#event-table tbody tr td.kind-missing').count(), 1);
  assert.equal(await row(target.mac).getByRole('button', { name: 'Identify' }).isDisabled(), true);
});
