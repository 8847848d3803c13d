// The web app under the signature guard: a browser cannot sign without the secret, so the
// first request is refused with 403, and the page must say why instead of a bare refusal.
//
//   node web_app_signature.mjs <baseUrl> <screenshotPath>
//
// Exit status 0 when the note is shown; 1 with a message otherwise.
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { chromium } from 'playwright-core';

const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

async function main() {
  const [baseUrl, screenshotPath] = process.argv.slice(2);
  const userDataDir = mkdtempSync(join(tmpdir(), 'artadvisor-webapp-sign-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 375, height: 812 },
    timeout: 20_000,
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    page.setDefaultTimeout(20_000);
    await page.goto(`${baseUrl}/`);
    await page.getByPlaceholder('请输入手机号').fill('13900000009');
    await page.locator('input[type="password"]').fill('whatever-it-is');
    await page.locator('.login-button').click();
    const note = page.locator('.login-error', { hasText: '签名' });
    await note.waitFor();
    await page.locator('.el-message-box', { hasText: '签名' }).waitFor();
    await page.waitForFunction(() => !document.querySelector('[class*="-enter-active"]'));
    const text = await note.innerText();
    mkdirSync(dirname(screenshotPath), { recursive: true });
    await page.screenshot({ path: screenshotPath });
    if (!text.includes('非法请求') || !text.includes('网关')) throw new Error(`the note reads: ${text}`);
    console.log('ok: the signature refusal explains itself');
  } finally {
    await context.close().catch(() => {});
    rmSync(userDataDir, { recursive: true, force: true });
  }
}

const deadline = setTimeout(() => {
  console.error('signature note check: no result within 60 s');
  process.exit(1);
}, 60_000);
main().then(
  () => {
    clearTimeout(deadline);
    process.exit(0);
  },
  (err) => {
    clearTimeout(deadline);
    console.error(`signature note check failed: ${err.message}`);
    process.exit(1);
  },
);
