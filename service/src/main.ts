import { parseArgs } from "node:util";
import { defaultOptions } from "./app";
import { isCalendarDate } from "./lib/time";
import { startStandIn } from "./server";

const usage = `usage: npm run start --workspace service -- [--port N] [--test-control] [--today YYYY-MM-DD]
  [--allow-origin ORIGIN]... [--app-scheme SCHEME]... [--web-origin ORIGIN]`;

function fail(message: string): never {
  console.error(`stand-in: ${message}\n${usage}`);
  process.exit(2);
}

let values;
try {
  ({ values } = parseArgs({
    options: {
      port: { type: "string", default: String(defaultOptions.port) },
      "test-control": { type: "boolean", default: false },
      today: { type: "string" },
      "allow-origin": { type: "string", multiple: true },
      "app-scheme": { type: "string", multiple: true },
      "web-origin": { type: "string" },
      help: { type: "boolean", default: false },
    },
    strict: true,
  }));
} catch (e) {
  fail((e as Error).message);
}
if (values.help) { console.log(usage); process.exit(0); }
const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) fail(`bad --port ${values.port}`);
if (values.today !== undefined && !isCalendarDate(values.today)) fail(`bad --today ${values.today}`);

const running = await startStandIn({
  port,
  testControl: values["test-control"],
  ...(values.today ? { today: values.today } : {}),
  allowedOrigins: [...defaultOptions.allowedOrigins, ...(values["allow-origin"] ?? [])],
  appSchemes: values["app-scheme"] ?? defaultOptions.appSchemes,
  webOrigin: values["web-origin"] ?? defaultOptions.webOrigin,
}).catch((e: unknown) => fail(`could not listen on 127.0.0.1:${port}: ${(e as Error).message}`));

console.log(`stand-in service listening on ${running.url}${values["test-control"] ? " (test control on)" : ""}; signed-in user alex@pellory.test`);

let stopping = false;
const stop = (signal: string) => {
  if (stopping) return;
  stopping = true;
  console.log(`stand-in: ${signal}, stopping`);
  running.close().then(() => process.exit(0), () => process.exit(1));
};
process.on("SIGTERM", () => stop("SIGTERM"));
// A launcher that dies without passing its signal on (npm does so) leaves us to the init process: stop too.
const parent = process.ppid;
setInterval(() => { if (process.ppid !== parent) stop("launcher gone"); }, 1000).unref();
process.on("SIGINT", () => stop("SIGINT"));
