// A web server on 127.0.0.1 for pages of another origin than the app's.
import http from "node:http";

// pages: {"/path": "html"}, or {"/path": (request, response) => ...} for a
// route that answers by itself; answers 404 for anything else.
export function servePages(pages) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const page = pages[new URL(request.url, "http://127.0.0.1").pathname];
      if (typeof page === "function") return page(request, response);
      response.writeHead(page === undefined ? 404 : 200, { "content-type": "text/html; charset=utf-8" });
      response.end(page ?? "not found");
    });
    server.listen(0, "127.0.0.1", () => {
      resolve({
        origin: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}
