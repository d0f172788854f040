// The registered sample page in headless Chromium: the drop-down offers
// "Orvanta" once, and its progression input is shown and required only while
// "Orvanta" is selected. Checked after a first and after a second
// registration run, with no script error on the page.
//
//   node registered_page_test.mjs <Add_strategy_Orvanta> <sample host dir> <work dir> [emulator]
//
// Chromium: $ORVANTA_CHROMIUM.

import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [program, sample, work, emulator] = process.argv.slice(2);
const unpacked = path.join(work, 'unpacked');

function check(condition, what) {
  if (!condition) throw new Error(`check failed: ${what}`);
  console.log(`ok: ${what}`);
}

function registerOnce() {
  const out = execFileSync(emulator || program, emulator ? [program] : [], {
    env: { ...process.env, ORVANTA_HOST_UNPACK_DIR: unpacked },
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', emulator ? 'ignore' : 'inherit'],
  });
  check(out === '', `the registration run prints nothing (got ${JSON.stringify(out)})`);
}

async function checkPage(browser, label) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
  });
  page.on('requestfailed', (request) => errors.push(`failed to load ${request.url()}`));

  await page.goto(pathToFileURL(path.join(unpacked, 'index.html')).href);
  await page.waitForLoadState('load');

  const menu = page.locator('#option_menu_strategy');
  const container = page.locator('#prog_container');
  const input = page.locator('#prog_input');
  const state = () =>
    input.evaluate((element) => ({
      required: element.required,
      min: element.getAttribute('min'),
      name: element.name,
      value: element.value,
    }));

  check((await menu.locator('option[value="Orvanta"]').count()) === 1, `${label}: one "Orvanta" entry`);
  check((await menu.locator('option', { hasText: 'Orvanta' }).count()) === 1,
        `${label}: one entry labelled "Orvanta"`);
  check((await container.count()) === 1 && (await input.count()) === 1,
        `${label}: one progression block`);
  check(await input.isHidden(), `${label}: progression input hidden at first`);
  let s = await state();
  check(!s.required, `${label}: progression input not required at first`);
  check(s.name === 'prog' && s.min === '2', `${label}: input named "prog" with min 2`);

  await menu.selectOption('Orvanta');
  check(await input.isVisible(), `${label}: "Orvanta" shows the progression input`);
  s = await state();
  check(s.required && s.min === '2', `${label}: "Orvanta" makes it required with min 2`);
  check(await page.locator('#strategy_form').evaluate((form) => !form.checkValidity()),
        `${label}: the form is invalid while the progression is empty`);
  await input.fill('3');

  await menu.selectOption('Tillory');
  check(await input.isHidden(), `${label}: another strategy hides the progression input`);
  s = await state();
  check(!s.required, `${label}: another strategy makes it not required`);
  check(s.value === '', `${label}: another strategy clears it (got ${JSON.stringify(s.value)})`);
  check(await page.locator('#ebrisa_center_input').isVisible(),
        `${label}: the host's own toggle still works`);

  await menu.selectOption('Orvanta');
  check(await input.isVisible() && (await page.locator('#ebrisa_center_input').isHidden()),
        `${label}: back to "Orvanta"`);

  check(errors.length === 0, `${label}: no script error${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}

rmSync(work, { recursive: true, force: true });
mkdirSync(unpacked, { recursive: true });
for (const name of ['index.html', 'scripts.js']) {
  cpSync(path.join(sample, name), path.join(unpacked, name));
}

const browser = await chromium.launch({
  executablePath: process.env.ORVANTA_CHROMIUM,
  headless: true,
  args: [
    '--headless',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ],
  timeout: 60000,
});
try {
  registerOnce();
  await checkPage(browser, 'first run');
  registerOnce();
  await checkPage(browser, 'second run');
} finally {
  await browser.close();
}
rmSync(work, { recursive: true, force: true });
console.log('registered page: all checks passed');
