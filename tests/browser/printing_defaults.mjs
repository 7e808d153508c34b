// The printer's "Printing Defaults" page in a real browser: it loads, it
// shows the listing's settings, and saving them through the form takes.
// Usage: node printing_defaults.mjs URL
// Prints what it saw, one line a check, and exits 1 when one failed.
import { chromium } from 'playwright-core';
import { reload } from './navigation.mjs';

const url = process.argv[2];
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--headless=new'],
});
let failed = false;
const check = (what, ok) => {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  failed ||= !ok;
};
try {
  const page = await browser.newPage({ locale: 'en-US' });
  const response = await page.goto(url);
  check('the page loads', response.status() === 200);
  for (const name of ['zep-page-headers', 'zep-line-numbers',
                      'zep-leave-last-page', 'zep-overflow', 'zep-pitch'])
    check(`${name} is a printing default`,
          (await page.locator(`[name="${name}"]`).count()) === 1);
  await page.check('input[name="zep-page-headers"]');
  await page.selectOption('select[name="zep-pitch"]', '17');
  // The page is loaded already: wait for the form's answer itself, so
  // that the next navigation does not cut the save short.
  await Promise.all([
    page.waitForResponse((r) => r.request().method() === 'POST'),
    page.click('input[type="submit"][value="Save Changes"]'),
  ]);
  await page.waitForLoadState('load');
  await reload(page, url);
  check('the headers stay ticked',
        await page.isChecked('input[name="zep-page-headers"]'));
  check('the pitch stays 17',
        (await page.inputValue('select[name="zep-pitch"]')) === '17');
} catch (error) {
  check(String(error), false);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
