import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { Router } from "./http/router.ts";
import { HttpError } from "./http/errors.ts";
import { handleCors } from "./http/cors.ts";
import { sendText } from "./http/io.ts";
import { Runtime, type ServiceOptions } from "./runtime.ts";
import { authRoutes } from "./routes/auth.ts";
import { sceneRoutes } from "./routes/scenes.ts";
import { assetRoutes } from "./routes/assets.ts";
import { memberRoutes } from "./routes/members.ts";
import { githubRoutes } from "./routes/github.ts";
import { searchRoutes } from "./routes/search.ts";
import { usageRoutes } from "./routes/usage.ts";
import { suggestIconRoutes } from "./routes/suggestIcon.ts";
import { integrationRoutes } from "./routes/integrations.ts";
import { syncRoutes } from "./routes/sync.ts";
import { updateRoutes } from "./routes/update.ts";
import { heartbeatRoutes } from "./routes/heartbeat.ts";
import { shareRoutes } from "./routes/share.ts";
import { welcomeRoutes } from "./routes/welcome.ts";
import { testControlRoutes } from "./routes/testControl.ts";
import { uploadRoutes } from "./routes/uploads.ts";
import { agentRoutes } from "./routes/agents.ts";
import { scheduleRoutes } from "./routes/schedules.ts";
import { chatTestRoutes, responseRoutes } from "./routes/responses.ts";
import { widgetRoutes } from "./routes/widgets.ts";
import { jobRoutes } from "./routes/jobs.ts";
import { jobFrameRoutes } from "./routes/jobsFrames.ts";
import { jobsTestControlRoutes } from "./routes/jobsTestControl.ts";
import { accountRoutes } from "./routes/account.ts";
import { changelogRoutes } from "./routes/changelog.ts";

export interface Service {
  runtime: Runtime;
  listen(port: number): Promise<number>;
  close(): Promise<void>;
}

export function createService(options: ServiceOptions): Service {
  const runtime = new Runtime(options);
  const router = new Router()
    .use(authRoutes)
    .use(sceneRoutes)
    .use(assetRoutes)
    .use(memberRoutes)
    .use(githubRoutes)
    .use(searchRoutes)
    .use(usageRoutes)
    .use(suggestIconRoutes)
    .use(integrationRoutes)
    .use(syncRoutes)
    .use(updateRoutes)
    .use(heartbeatRoutes)
    .use(uploadRoutes)
    .use(agentRoutes)
    .use(scheduleRoutes)
    .use(responseRoutes)
    .use(jobRoutes)
    .use(jobFrameRoutes)
    .use(shareRoutes)
    .use(welcomeRoutes)
    .use(changelogRoutes);
  router.use(widgetRoutes);
  router.use(accountRoutes);
  if (options.testMode) router.use(testControlRoutes).use(chatTestRoutes).use(jobsTestControlRoutes);

  const server = createServer((req, res) => void handle(router, runtime, req, res));
  // Node closes an idle connection after 5 s. A client that sends its next
  // request on a connection just as the service closes it gets no answer, and
  // on a busy machine that moment comes often. Idle connections are kept as a
  // hosted service behind a load balancer keeps them, for 75 s, so that such
  // a moment is rare.
  server.keepAliveTimeout = 75_000;

  return {
    runtime,
    listen: (port) =>
      new Promise((resolve, reject) => {
        server.once("error", reject);
        // Loopback only: this service has seeded accounts and a test control.
        server.listen(port, "127.0.0.1", () => {
          runtime.port = (server.address() as AddressInfo).port;
          resolve(runtime.port);
        });
      }),
    close: () =>
      new Promise((resolve) => {
        runtime.sync.closeAll();
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

async function handle(router: Router, runtime: Runtime, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const method = req.method ?? "GET";
  // Joined rather than resolved, so that a target such as "//x" stays a path.
  const url = new URL(`http://127.0.0.1${req.url ?? "/"}`);
  const path = url.pathname;
  if (runtime.options.logRequests) logRequest(method, path, res);
  try {
    if (handleCors(req, res)) return;
    const failure = path.startsWith("/__test/") ? undefined : runtime.takeScriptedFailure(method, path);
    if (failure) {
      req.resume();
      sendText(res, failure.status, failure.body);
      return;
    }
    const { handler, params } = router.resolve(method, path);
    await handler({ req, res, params, query: url.searchParams, path, runtime });
  } catch (error) {
    // A client that went away mid-request is no fault of ours: one line, no stack.
    // A request read to its end is destroyed too; only an unfinished one was aborted.
    if ((!req.complete && (req.aborted || req.destroyed)) || (error as NodeJS.ErrnoException).code === "ECONNRESET") {
      process.stderr.write(`stand-in service: request aborted by the client: ${method} ${path}\n`);
      res.destroy();
      return;
    }
    if (res.headersSent) {
      res.destroy();
      return;
    }
    if (error instanceof HttpError) {
      sendText(res, error.status, error.message, error.headers);
      return;
    }
    // Only the path: queries can hold tokens.
    process.stderr.write(`stand-in service: internal error on ${method} ${path}: ${(error as Error).stack}\n`);
    sendText(res, 500, "internal error");
  }
}

// One line per request, so that a test that fails can say what the service
// saw and answered. Only the path: queries can hold tokens.
function logRequest(method: string, path: string, res: ServerResponse): void {
  const started = Date.now();
  res.once("close", () => {
    const outcome = res.writableFinished ? `${res.statusCode} in ${Date.now() - started} ms` : "closed before its answer was sent";
    process.stdout.write(`stand-in service: ${method} ${path} ${outcome}\n`);
  });
}
