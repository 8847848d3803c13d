window.onload = function () {
  window.ui = SwaggerUIBundle({
    url: "doc.json",
    dom_id: "#swagger-ui",
    deepLinking: true,
    persistAuthorization: true,
    presets: [SwaggerUIBundle.presets.apis, SwaggerUIStandalonePreset],
    plugins: [SwaggerUIBundle.plugins.DownloadUrl],
    layout: "StandaloneLayout",
    // The description names localhost:8080; "Try it out" goes to the server that served this
    // page instead, so the UI works behind any host name and port.
    requestInterceptor: function (req) {
      var u = new URL(req.url, window.location.href);
      if (u.pathname.indexOf("/api/") === 0) {
        u.protocol = window.location.protocol;
        u.host = window.location.host;
        req.url = u.toString();
      }
      return req;
    },
  });
};
