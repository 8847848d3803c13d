// Every call to the service goes through here: the token header, the envelope, and the answers
// every page treats alike (401: back to the login page; 503: offer a retry; 403 of the signature
// guard: say why the app cannot work here; any other refusal: its message).
import { ElMessage, ElMessageBox } from 'element-plus';
import { session, signOut } from './session.js';
import { navigate } from './router.js';

export const UNAVAILABLE = '服务暂不可用，请稍后再试';
export const SIGNATURE_NOTE =
  '服务开启了请求签名校验，浏览器无法在不掌握密钥的情况下签名。本应用适用于关闭签名校验、或由签名网关转发的部署。';
const SIGNATURE_REFUSALS = ['非法请求', '签名错误', '请求已过期'];

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }

  // A refusal of the signature guard, which no browser can satisfy.
  get unsigned() {
    return this.status === 403 && SIGNATURE_REFUSALS.includes(this.message);
  }
}

function query(params) {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params || {})) {
    if (v !== undefined && v !== null && v !== '') q.set(k, v);
  }
  const text = q.toString();
  return text ? '?' + text : '';
}

async function send(method, path, { params, body } = {}) {
  const headers = {};
  if (session.current) headers.Authorization = 'Bearer ' + session.current.token;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  return fetch('/api' + path + query(params), {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

async function messageOf(response) {
  try {
    const json = await response.clone().json();
    if (json && typeof json.message === 'string') return json.message;
  } catch {
    /* not JSON */
  }
  return `请求失败（${response.status}）`;
}

// Resolves with the response when it is a success; otherwise handles and throws an ApiError.
async function exchange(method, path, options) {
  for (;;) {
    let response;
    try {
      response = await send(method, path, options);
    } catch {
      response = null;
    }
    if (response === null || response.status === 503) {
      const retry = await ElMessageBox.confirm(UNAVAILABLE, '提示', {
        confirmButtonText: '重试',
        cancelButtonText: '取消',
        type: 'warning',
      }).then(
        () => true,
        () => false,
      );
      if (retry) continue;
      throw new ApiError(503, UNAVAILABLE);
    }
    if (response.ok) {
      const type = response.headers.get('Content-Type') || '';
      if (!type.includes('json')) return response;
      const json = await response.clone().json();
      if (json.code === undefined || json.code === 200) return response;
    }
    const message = await messageOf(response);
    let status = response.status;
    try {
      const json = await response.clone().json();
      if (json.code) status = json.code;
    } catch {
      /* keep the HTTP status */
    }
    if (status === 401) {
      signOut();
      navigate('/login');
      ElMessage.error(message);
      throw new ApiError(401, message);
    }
    if (status === 403 && SIGNATURE_REFUSALS.includes(message)) {
      ElMessageBox.alert(SIGNATURE_NOTE, message, { type: 'error' }).catch(() => {});
      throw new ApiError(403, message);
    }
    if (!options || !options.quiet) ElMessage.error(message);
    throw new ApiError(status, message);
  }
}

export async function api(method, path, options = {}) {
  const response = await exchange(method, path, options);
  const json = await response.json();
  return json.data;
}

// Fetches a file with the token (never in the URL) and hands it to the browser as a download.
export async function download(path, params, fallbackName) {
  const response = await exchange('GET', path, { params });
  const blob = await response.blob();
  const disposition = response.headers.get('Content-Disposition') || '';
  const utf8 = /filename\*=UTF-8''([^;]+)/i.exec(disposition);
  const plain = /filename="([^"]+)"/i.exec(disposition);
  const name = utf8 ? decodeURIComponent(utf8[1]) : plain ? plain[1] : fallbackName;
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export const BANDS = [
  { key: 'hard', word: '难录取', css: 'band-hard', tag: 'danger' },
  { key: 'risky', word: '可冲击', css: 'band-risky', tag: 'warning' },
  { key: 'stable', word: '较稳妥', css: 'band-stable', tag: 'primary' },
  { key: 'safe', word: '可保底', css: 'band-safe', tag: 'success' },
  { key: 'unknown', word: '无法评估', css: 'band-unknown', tag: 'info' },
];

export const REASONS = {
  no_rule: '招生计划未注明录取规则',
  no_history: '没有可比的历年录取数据',
  no_main_subject_score: '该规则需要主科成绩，数据中没有',
  fixed_value: '该规则没有折算公式，概率为固定值',
  category_without_model: '该专业类别暂无概率模型',
  no_control_line: '今年该批次没有省控线',
};

export function bandOf(row) {
  if (row.probabilityKnown === false) return BANDS[4];
  return BANDS.find((b) => b.word === row.band) || BANDS[4];
}
