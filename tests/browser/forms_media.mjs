// The printer's "Media" page in a real browser: it offers the forms the
// driver has and a custom size, and saving one makes it the form loaded,
// which is the printer's default.
// Usage: node forms_media.mjs URL SIZE, SIZE a form's name or custom:WxH
// (inches). Prints what it saw, one line a check, and exits 1 when one
// failed.
import { chromium } from 'playwright-core';
import { reload } from './navigation.mjs';

const [url, size] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--headless=new'],
});
let failed = false;
const check = (what, ok) => {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  failed ||= !ok;
};
const forms = [
  'na_letter_8.5x11in', 'iso_a4_210x297mm', 'na_fanfold-eur_8.5x12in',
  'oe_half-form_8.5x5.5in', 'oe_invoice_8.5x3in',
  'oe_invoice_8.5x3.5in', 'oe_invoice_8.5x4in',
  'oe_invoice_8.5x6in', 'oe_invoice_8.5x7in',
  'oe_statement_8.5x8.5in', 'oe_label_3.5x1in',
  'oe_label_4x1.5in', 'custom',
];
try {
  const page = await browser.newPage({ locale: 'en-US' });
  const response = await page.goto(url);
  check('the page loads', response.status() === 200);
  const sizes = 'select[name="ready0-size"]';
  const offered = await page.locator(`${sizes} option`).evaluateAll(
      (options) => options.map((option) => option.value));
  for (const form of forms)
    check(`${form} is offered`, offered.includes(form));
  check('the 6-inch invoice is named as one',
        (await page.locator(`${sizes} option[value="oe_invoice_8.5x6in"]`)
             .textContent()).includes('Invoice'));
  if (size.startsWith('custom:')) {
    const [width, length] = size.slice(7).split('x');
    await page.selectOption(sizes, 'custom');
    await page.check('#ready0-custom-units-in', { force: true });
    await page.fill('input[name="ready0-custom-width"]', width);
    await page.fill('input[name="ready0-custom-length"]', length);
  } else {
    await page.selectOption(sizes, size);
  }
  // The page is loaded already: wait for the form's answer itself, so
  // that the next navigation does not cut the save short.
  await Promise.all([
    page.waitForResponse((r) => r.request().method() === 'POST'),
    page.click('input[type="submit"]'),
  ]);
  await page.waitForLoadState('load');
  await reload(page, url);
  if (size.startsWith('custom:')) {
    check('the custom size stays chosen',
          (await page.inputValue(sizes)) === 'custom');
    const [width, length] = size.slice(7).split('x').map(Number);
    check('its width stays',
          Number(await page.inputValue('input[name="ready0-custom-width"]')) ===
              width);
    check('its length stays',
          Number(await page.inputValue(
              'input[name="ready0-custom-length"]')) === length);
  } else {
    check(`${size} stays chosen`, (await page.inputValue(sizes)) === size);
  }
} catch (error) {
  check(String(error), false);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
