// A live run's chart and report in headless Chromium: `orvanta live
// --live-stats --report` draws a balance panel with the curve inside it, a
// stake panel under it, pause marks and an end mark at the curve's end; its
// report loads without an error and its figures are those of the run's
// records (runs.csv, rounds.csv, the e-mail).
//
//   node live_report_test.mjs <orvanta> <unused> <work dir> [emulator]
//
// Chromium: $ORVANTA_CHROMIUM.

import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [program, , work, emulator] = process.argv.slice(2);

function check(condition, what) {
  if (!condition) throw new Error(`check failed: ${what}`);
  console.log(`ok: ${what}`);
}

// Rows of a CSV file without quoted fields, as objects by header name.
function csv(file) {
  const [header, ...lines] = readFileSync(file, 'utf8').trim().split('\n');
  const names = header.split(',');
  return lines.map((line) => Object.fromEntries(line.split(',').map((v, i) => [names[i], v])));
}

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const args = ['live', '--base-unit', '0.1', '--initial-balance', '100', '--goal', '10',
  '--max-loss', '50', '--prog', '3', '--mode', 'Conservative', '--pause', '2', '--pause-time', '1',
  '--live-stats', '--seed', '1', '--report', '--out', work];
execFileSync(emulator || program, emulator ? [program, ...args] : args, { stdio: 'ignore' });
const files = readdirSync(work);
const chart = path.join(work, files.find((f) => /^live-stats-\d+\.svg$/.test(f)));
const report = path.join(work, files.find((f) => /^report-\d+\.html$/.test(f)));
const run = csv(path.join(work, 'runs.csv'))[0];
const rounds = csv(path.join(work, 'rounds.csv'));
const email = readFileSync(path.join(work, files.find((f) => /^email-\d+\.eml$/.test(f))), 'utf8');

const browser = await chromium.launch({ executablePath: process.env.ORVANTA_CHROMIUM });
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });

  await page.goto(pathToFileURL(chart).href);
  const box = async (selector) => page.locator(selector).first().boundingBox();
  const curve = await box('polyline.balance-curve');
  const yAxis = await box('line.y-axis');
  const xAxis = await box('line.x-axis');
  const stakes = await box('path.stake-steps');
  check(curve.width > 0.9 * xAxis.width, 'the curve spans the balance panel');
  check(curve.y >= yAxis.y - 1 && curve.y + curve.height <= yAxis.y + yAxis.height + 1,
    'the curve lies inside the balance panel');
  check(curve.height > 0.8 * yAxis.height, 'the balance range follows the curve');
  check(stakes.y > xAxis.y, 'the stake panel lies under the balance panel');
  const title = await page.locator('text.title').textContent();
  // Amounts a person reads: two decimals, thousands grouped, the currency.
  const shownBalance = Number(run.balance).toLocaleString('en-US',
    { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  check(title.includes(`${run.outcome}, final balance ${shownBalance} USD`),
    `the title names the outcome and final balance (${title})`);
  check((await page.locator('text.y-label').textContent()) === 'balance (USD)',
    'the balance axis names the currency');
  check((await page.locator('g.pause-mark').count()) > 0, 'pauses are marked');
  const end = await box('g.end-mark circle');
  check(Math.abs(end.x + end.width / 2 - (curve.x + curve.width)) < 2,
    'the end mark sits at the end of the curve');

  await page.goto(pathToFileURL(report).href);
  const cell = async (table, name) =>
    page.locator(`#${table} tr`, { has: page.locator('th', { hasText: new RegExp(`^${name}$`) }) })
      .locator('td').textContent();
  check((await cell('summary', 'Outcome')) === run.outcome, 'the outcome is the record\'s');
  // Amounts on the page: two decimals and the currency.
  const amount = (text) => (/^-?\d+\.\d{2} USD$/.test(text) ? Number(text.slice(0, -4)) : NaN);
  check(amount(await cell('summary', 'Final balance')) === Number(run.balance),
    'the final balance is the record\'s');
  const change = Number(run.balance) - Number(run.initial_balance);
  check(amount(await cell('summary', change < 0 ? 'Loss' : 'Profit')) ===
    Math.round(Math.abs(change) * 100) / 100, 'the page leads with the profit or loss');
  check((await page.locator('#end-reason').textContent()).startsWith(`${run.outcome}: `),
    'the page says why the run ended');
  check((await cell('summary', 'Duration')) === `${run.duration} on the virtual clock`,
    'the duration is on the virtual clock');
  check(Number(await cell('summary', 'Rounds')) === rounds.length &&
    Number(run.rounds) === rounds.length, 'the rounds are those of rounds.csv');
  check((await cell('settings', 'seed')) === run.seed && run.seed === '1', 'the seed is the run\'s');
  // The settings once, in one format: no table repeats the run record, and
  // no name stands twice in the summary and the settings.
  check((await page.locator('#run-record').count()) === 0, 'no run record table repeats the settings');
  const names = (await page.locator('#summary th, #settings th').allTextContents())
    .map((name) => name.toLowerCase());
  check(new Set(names).size === names.length, `each figure is shown once (${names})`);
  check((await cell('settings', 'casino')) === run.casino, 'the settings hold the run\'s casino');
  // What a player looks for, from every round of rounds.csv.
  const balances = rounds.map((r) => Number(r.balance));
  const lowest = Math.min(Number(run.initial_balance), ...balances);
  check(amount(await cell('summary', 'Lowest balance')) === Math.round(lowest * 100) / 100,
    'the lowest balance is that of rounds.csv');
  check(amount(await cell('summary', 'Largest stake')) ===
    Math.round(Math.max(...rounds.map((r) => Number(r.stake))) * 100) / 100,
  'the largest stake is that of rounds.csv');
  let losing = 0;
  let longest = 0;
  for (let i = 0; i < rounds.length; ++i) {
    const next = rounds[i + 1];
    // A round was lost where the level rose after it.
    losing = next && Number(next.level) > Number(rounds[i].level) ? losing + 1 : 0;
    longest = Math.max(longest, losing);
  }
  check((await cell('summary', 'Longest losing run')).startsWith(`${longest} round`) ||
    (await cell('summary', 'Longest losing run')).startsWith(`${longest + 1} round`),
  'the longest losing run is that of rounds.csv');
  const shown = await page.locator('#rounds tr:not(.gap)').evaluateAll((rows) =>
    rows.slice(1).map((row) => [...row.cells].map((c) => c.textContent).join(',')));
  const first = rounds.slice(0, 100);
  const latest = rounds.length > 200 ? rounds.slice(-100) : rounds.slice(100);
  check(shown.join('\n') === [...first, ...latest].map((r) =>
    [r.round, r.result, Number(r.stake).toFixed(2), Number(r.balance).toFixed(2),
      r.chance_now === '' ? '' : `${Number(r.chance_now).toFixed(2)} %`, r.level].join(',')).join('\n'),
  'the rounds shown are those of rounds.csv');
  check(/^\d+\.\d{2} %$/.test(await page.locator('#goal-chance').textContent()),
    'the chance of the goal at the start is shown');
  const emailShown = await page.locator('#email').textContent();
  check(emailShown.replace(/\r/g, '') === email.replace(/\r/g, ''), 'the e-mail is the one sent');
  check((await page.locator('#chart svg polyline.balance-curve').count()) === 1,
    'the page holds the chart');
  // In a narrow window the chart scales down to fit.
  await page.setViewportSize({ width: 360, height: 640 });
  const narrow = await box('#chart svg');
  check(narrow.width <= 360 && narrow.width > 200, `the chart fits a narrow window (${narrow.width})`);
  check(await page.evaluate(() => document.documentElement.scrollWidth <= 360 + 1),
    'the page does not scroll sideways in a narrow window');
  check(errors.length === 0, `no error on the page (${errors.join('; ')})`);
} finally {
  await browser.close();
}
