// A small history router: the service answers every app path with index.html.
import { reactive } from 'vue';

export const route = reactive({ path: location.pathname });

export function navigate(path, replace = false) {
  if (path === route.path) return;
  history[replace ? 'replaceState' : 'pushState'](null, '', path);
  route.path = path;
}

window.addEventListener('popstate', () => {
  route.path = location.pathname;
});
