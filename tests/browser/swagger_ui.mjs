// The documentation UI in a real browser: Debian's Chromium, driven by playwright-core, opens
// /swagger/index.html behind basic authentication, checks that every operation renders under
// its tag, authorises with a session token and runs "Try it out" on GET /api/sys/auth/info.
//
//   node swagger_ui.mjs <baseUrl> <swaggerUser> <swaggerPassword> <token> <screenshotPath> <username>
//
// Exit status 0 when every check passed; 1 with a message naming the failed step otherwise.
// The whole run is bounded (RUN_TIMEOUT_MS); a screenshot is saved on success and on failure.
import { mkdtempSync, mkdirSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { chromium } from 'playwright-core';

const CHROMIUM = '/usr/bin/chromium';
const RUN_TIMEOUT_MS = 60_000;
const STEP_TIMEOUT_MS = 20_000;

// Operations per tag, as the API registers them (84 in all).
const EXPECTED_TAGS = new Map([
  ['认证', 6],
  ['用户管理', 8],
  ['院校专业', 8],
  ['历年招生', 8],
  ['计算专业', 8],
  ['用户分数', 13],
  ['志愿', 5],
  ['志愿明细', 5],
  ['用户专业', 5],
  ['用户志愿', 10],
  ['省份规则', 8],
]);
const EXPECTED_OPERATIONS = 84;

// The flags keep Chromium off the network: this machine refuses outside connections, and a
// headless run as root needs --no-sandbox.
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

class CheckFailed extends Error {}

function fail(message) {
  throw new CheckFailed(message);
}

async function main() {
  const [baseUrl, user, password, token, screenshotPath, username] = process.argv.slice(2);
  if (!username) {
    fail('usage: node swagger_ui.mjs <baseUrl> <swaggerUser> <swaggerPassword> <token> ' +
         '<screenshotPath> <username>');
  }
  if (!existsSync(CHROMIUM)) fail(`${CHROMIUM} is missing: install Debian's chromium package`);

  let step = 'launching Chromium';
  const userDataDir = mkdtempSync(join(tmpdir(), 'artadvisor-chromium-'));
  let context;
  const pageErrors = [];
  try {
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_ARGS,
      httpCredentials: { username: user, password, origin: new URL(baseUrl).origin },
      viewport: { width: 1280, height: 900 },
      timeout: STEP_TIMEOUT_MS,
    });
    const page = context.pages()[0] ?? (await context.newPage());
    page.setDefaultTimeout(STEP_TIMEOUT_MS);
    page.on('pageerror', (err) => pageErrors.push(String(err)));
    try {
      step = 'opening /swagger/index.html';
      const res = await page
        .goto(`${baseUrl}/swagger/index.html`, { waitUntil: 'load' })
        .catch((err) => fail(`${err.message.split('\n')[0]} (basic-auth credentials refused?)`));
      if (!res || res.status() !== 200) fail(`index.html answered ${res ? res.status() : 'nothing'}`);

      step = 'waiting for the operations to render';
      await page.waitForFunction(
        (n) => document.querySelectorAll('.opblock').length >= n,
        EXPECTED_OPERATIONS,
      );
      const rendered = await page.$$eval('.opblock-tag-section', (sections) =>
        sections.map((s) => ({
          tag: s.querySelector('.opblock-tag')?.getAttribute('data-tag') ?? '',
          operations: s.querySelectorAll('.opblock').length,
        })),
      );
      const total = await page.locator('.opblock').count();
      if (total !== EXPECTED_OPERATIONS) {
        fail(`${total} operations rendered, expected ${EXPECTED_OPERATIONS}`);
      }
      const seen = new Map(rendered.map((r) => [r.tag, r.operations]));
      for (const [tag, count] of EXPECTED_TAGS) {
        if (seen.get(tag) !== count) {
          fail(`tag "${tag}" shows ${seen.get(tag) ?? 0} operations, expected ${count}`);
        }
      }
      if (seen.size !== EXPECTED_TAGS.size) {
        fail(`tags rendered: ${[...seen.keys()].join(', ')}; expected the ten of the API`);
      }

      step = 'authorising with the token';
      await page.locator('.auth-wrapper button.authorize').click();
      const dialog = page.locator('.modal-ux');
      await dialog.waitFor();
      await dialog.locator('input[type="text"]').first().fill(`Bearer ${token}`);
      await dialog.locator('.auth-btn-wrapper button.authorize').click();
      await dialog.locator('.auth-btn-wrapper button.btn-done').click();
      await dialog.waitFor({ state: 'detached' });

      step = 'expanding GET /api/sys/auth/info';
      const op = page.locator('.opblock.opblock-get').filter({
        has: page.locator('.opblock-summary-path[data-path="/sys/auth/info"]'),
      });
      if ((await op.count()) !== 1) fail('GET /sys/auth/info is not rendered once');
      await op.locator('.opblock-summary').first().click();

      step = 'running "Try it out" and "Execute"';
      await op.locator('button.try-out__btn').click();
      await op.locator('button.execute').click();

      step = 'reading the live response';
      const live = op.locator('.live-responses-table .response');
      await live.first().waitFor();
      // The cell may add "Undocumented" after the code.
      const statusCell = await live.first().locator('.response-col_status').innerText();
      const status = statusCell.trim().split(/\s+/)[0];
      const body = await op.locator('.live-responses-table .response-col_description pre').first()
        .innerText();
      const requestUrl = await op.locator('.request-url pre').first().innerText();
      if (!requestUrl.startsWith(`${baseUrl}/api/sys/auth/info`)) {
        fail(`the request went to ${requestUrl}, not to the server that served the page`);
      }
      if (status !== '200') fail(`GET /api/sys/auth/info answered ${status}: ${body}`);
      let parsed;
      try {
        parsed = JSON.parse(body);
      } catch {
        fail(`the response body is not JSON: ${body}`);
      }
      if (parsed.code !== 200 || parsed.data?.username !== username) {
        fail(`the response does not show the user ${username}: ${body}`);
      }
      console.log(`ok: ${total} operations under ${seen.size} tags; ` +
                  `GET /api/sys/auth/info answered 200 for ${username}`);
    } finally {
      // Kept in both outcomes: on failure it shows where the page stood.
      mkdirSync(dirname(screenshotPath), { recursive: true });
      await page.screenshot({ path: screenshotPath, fullPage: true }).catch((err) =>
        console.error(`screenshot failed: ${err.message}`));
    }
  } catch (err) {
    const detail = err instanceof CheckFailed ? err.message : err.stack || String(err);
    const errors = pageErrors.length ? `\npage errors:\n  ${pageErrors.join('\n  ')}` : '';
    throw new CheckFailed(`${step}: ${detail}${errors}`);
  } finally {
    if (context) await context.close().catch(() => {});
    rmSync(userDataDir, { recursive: true, force: true });
  }
}

const deadline = setTimeout(() => {
  console.error(`swagger UI check: no result within ${RUN_TIMEOUT_MS / 1000} s`);
  process.exit(1);
}, RUN_TIMEOUT_MS);

main().then(
  () => {
    clearTimeout(deadline);
    process.exit(0);
  },
  (err) => {
    clearTimeout(deadline);
    console.error(`swagger UI check failed: ${err.message}`);
    process.exit(1);
  },
);
