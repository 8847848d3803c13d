// The login lives in sessionStorage only: gone with the tab, never in a cookie or a URL.
import { reactive } from 'vue';

const KEY = 'artadvisor.session';

function load() {
  try {
    return JSON.parse(sessionStorage.getItem(KEY)) || null;
  } catch {
    return null;
  }
}

export const session = reactive({ current: load() });

export function signIn(role, token, user) {
  session.current = { role, token, user };
  sessionStorage.setItem(KEY, JSON.stringify(session.current));
}

export function signOut() {
  session.current = null;
  sessionStorage.removeItem(KEY);
}
