import { homedir } from "node:os";
import { isAbsolute, join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { defaultOptions } from "./app";
import { DATA_FILE, DataFileError, type DataLocation } from "./store/database";
import { isCalendarDate } from "./lib/time";
import { isBareOrigin } from "./lib/origin";
import { writeCertificateFile } from "./live";
import { ListenError, startStandIn } from "./server";

const usage = `usage: npm run start --workspace service -- [--port N] [--test-control] [--today YYYY-MM-DD]
  [--data DIR | --memory] [--reset] [--allow-origin ORIGIN]... [--app-scheme SCHEME]... [--web-origin ORIGIN] [--broker-port N]
  [--broker-certificate FILE] [--public-origin ORIGIN]
  Records are kept in DIR (default $XDG_DATA_HOME/pellory-stand-in; in memory with --test-control
  unless --data is given); --reset throws them away and seeds again. --broker-port runs the live-update
  broker (MQTT over secure WebSocket, a certificate made at start) on that port (0: a free one);
  --broker-certificate writes that certificate (PEM, without its key) to FILE for clients to trust.
  --public-origin is where clients reach it when a port mapping puts that elsewhere; the links it hands out use it.`;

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
      data: { type: "string" },
      memory: { type: "boolean", default: false },
      reset: { type: "boolean", default: false },
      "broker-port": { type: "string" },
      "broker-certificate": { type: "string" },
      "public-origin": { type: "string" },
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
const brokerPort = values["broker-port"] === undefined ? null : Number(values["broker-port"]);
if (brokerPort !== null && (!Number.isInteger(brokerPort) || brokerPort < 0 || brokerPort > 65535)) fail(`bad --broker-port ${values["broker-port"]}`);
const brokerCertificate = values["broker-certificate"];
if (brokerCertificate !== undefined && brokerPort === null) fail("--broker-certificate needs --broker-port");
if (brokerCertificate !== undefined && brokerCertificate.trim() === "") fail("--broker-certificate needs a file");
const publicOrigin = values["public-origin"];
if (publicOrigin !== undefined && !isBareOrigin(publicOrigin)) fail(`bad --public-origin ${publicOrigin} (an http or https origin, no path)`);
if (values.today !== undefined && !isCalendarDate(values.today)) fail(`bad --today ${values.today}`);

if (values.memory && values.data !== undefined) fail("--data and --memory exclude each other");
if (values.data !== undefined && values.data.trim() === "") fail("--data needs a folder");

/** The XDG data folder (a relative XDG_DATA_HOME is ignored, as the XDG rules say). */
function xdgDataHome(): string {
  const env = process.env.XDG_DATA_HOME;
  return env && isAbsolute(env) ? env : join(homedir(), ".local", "share");
}

// Test runs start many stand-ins side by side: with test control they keep to memory unless told otherwise.
const data: DataLocation = values.memory || (values["test-control"] && values.data === undefined)
  ? { kind: "memory" }
  : { kind: "dir", dir: resolve(values.data ?? join(xdgDataHome(), "pellory-stand-in")) };

const running = await startStandIn({
  port,
  testControl: values["test-control"],
  ...(values.today ? { today: values.today } : {}),
  allowedOrigins: [...defaultOptions.allowedOrigins, ...(values["allow-origin"] ?? [])],
  appSchemes: values["app-scheme"] ?? defaultOptions.appSchemes,
  webOrigin: values["web-origin"] ?? defaultOptions.webOrigin,
  data,
  reset: values.reset,
  ...(brokerPort !== null ? { broker: { port: brokerPort } } : {}),
  ...(publicOrigin !== undefined ? { publicOrigin } : {}),
}).catch((e: unknown) => {
  if (e instanceof ListenError) return fail(`could not listen on 127.0.0.1:${port}: ${e.message}`);
  // A data file it cannot use, or a folder it cannot write: one line that says which and what to do.
  console.error(`stand-in: ${e instanceof DataFileError ? e.message : `could not open the data folder: ${(e as Error).message}`}`);
  process.exit(1);
});

if (brokerCertificate !== undefined && running.broker) {
  try {
    writeCertificateFile(resolve(brokerCertificate), running.broker.ca);
  } catch (e) {
    console.error(`stand-in: could not write the broker certificate to ${resolve(brokerCertificate)}: ${(e as Error).message}`);
    await running.close();
    process.exit(1);
  }
}

const where = data.kind === "memory" ? "data in memory" : `data in ${join(data.dir, DATA_FILE)}${running.app.store.fresh ? " (seeded now)" : ""}`;
if (running.broker) {
  const written = brokerCertificate === undefined ? "" : `; its certificate in ${resolve(brokerCertificate)}`;
  console.log(`live broker listening on wss://${running.broker.endpoint}/mqtt (authorizer ${running.broker.authorizer}, stage ${running.broker.stage})${written}`);
}
console.log(`stand-in service listening on ${running.url}${values["test-control"] ? " (test control on)" : ""}; ${where}; signed-in user alex@pellory.test`);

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
