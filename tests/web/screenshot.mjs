// The picture of the watch's page for the README: glintra watch against the simulated fleet with
// one controller switched off (Missing, in red), one controller's details open and the universe
// map shown. Run under tests/e2e/netns-run (see scripts/watch-page-screenshot).
//   node screenshot.mjs OUTPUT.png
import { launchBrowser, simulatedFleet, startWatch, switchOff } from './watchHarness.mjs';

const output = process.argv[2];
if (!output) throw new Error('usage: node screenshot.mjs OUTPUT.png');

const watch = await startWatch({ every: 2 });
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.emulateMedia({ colorScheme: 'light' });
  await page.goto(watch.url);
  await page.locator('#connection.live').waitFor();
  const fleet = simulatedFleet();
  const gone = fleet[fleet.length - 1];
  switchOff(gone.ip);
  await page.locator(`#fleet-table tr[data-mac="${gone.mac}"].missing`).waitFor({ timeout: 30000 });
  await page.locator(`#fleet-table tr[data-mac="${fleet[0].mac}"] td[data-key="nickname"]`).click();
  await page.locator('#map summary').click();
  await page.waitForFunction(() => {
    const image = document.getElementById('map-image');
    return image.complete && image.naturalWidth > 0;
  });
  await page.screenshot({ path: output, fullPage: true });
} finally {
  await browser.close();
  await watch.stop();
}
