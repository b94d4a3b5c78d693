// The browser tests' `test`: each worker starts a stand-in of its own on its own ports and gives
// its browser a host mapping from the built API origin (and the live build's broker) onto them.
import { spawn } from "node:child_process";
import { connect } from "node:net";
import { fileURLToPath } from "node:url";
import { chromium, test as base, type LaunchOptions } from "@playwright/test";
import { brokerEndpoint, liveOrigin } from "../../playwright.config";
import { apiOrigin, service, workerPorts } from "./standIn";

export * from "@playwright/test";

const serviceDir = fileURLToPath(new URL("../../../service", import.meta.url));
// A bound for a machine under heavy load, where a cold start of the stand-in has taken over a minute.
const startDeadlineMs = 180_000;

function answersOn(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect({ host: "127.0.0.1", port });
    socket.once("connect", () => { socket.destroy(); resolve(true); });
    socket.once("error", () => resolve(false));
  });
}

async function waitFor(what: string, until: number, probe: () => Promise<boolean>): Promise<void> {
  while (!(await probe())) {
    if (Date.now() > until) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Starts this worker's stand-in and broker; resolves to a function that stops them again. */
async function startStandIn(): Promise<() => Promise<void>> {
  const ports = workerPorts();
  const until = Date.now() + startDeadlineMs;
  // The stand-in of the worker this one replaces may still be on its way out.
  for (const port of [ports.service, ports.broker]) {
    await waitFor(`port ${port} to be free (a stand-in left running by an earlier run?)`, until, async () => !(await answersOn(port)));
  }
  const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts", "--port", String(ports.service), "--test-control",
    "--broker-port", String(ports.broker), "--allow-origin", liveOrigin, "--public-origin", apiOrigin], {
    cwd: serviceDir, stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (c: Buffer) => { output += c.toString(); });
  child.stderr.on("data", (c: Buffer) => { output += c.toString(); process.stderr.write(c); });
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  let gone = false, stopping = false;
  child.once("exit", (code, signal) => {
    gone = true;
    // Its tests would only see refused connections: say why here.
    if (!stopping) process.stderr.write(`stand-in on ${service} stopped by itself (code ${code}, signal ${signal}):\n${output.slice(-4000)}\n`);
  });
  const stop = async () => {
    stopping = true;
    if (gone) return;
    child.kill("SIGTERM");
    const killer = setTimeout(() => child.kill("SIGKILL"), 15_000);
    await exited;
    clearTimeout(killer);
  };
  try {
    await waitFor(`the stand-in to answer on ${service}`, until, async () => {
      if (gone) throw new Error(`the stand-in stopped (exit ${child.exitCode}):\n${output}`);
      return fetch(`${service}/health`, { signal: AbortSignal.timeout(5_000) }).then((r) => r.ok, () => false);
    });
  } catch (e) {
    await stop();
    throw e;
  }
  return stop;
}

// The browser's own address-bar pop-ups, which every new window prepares as pages of their own:
// close to a second of CPU for each new window, for pages no test looks at.
const unusedBrowserPages = ["WebUIOmniboxPopup", "WebUIOmniboxAimPopup"];

/** The runner's own `--disable-features` switch, read from a browser it launches with these options. */
async function runnersDisabledFeatures(options: LaunchOptions): Promise<string | undefined> {
  // The browser tells its command line only to an automation client.
  const probe = await chromium.launch({ ...options, args: [...(options.args ?? []), "--enable-automation"] });
  try {
    const session = await probe.newBrowserCDPSession();
    const { arguments: argv } = await session.send("Browser.getBrowserCommandLine");
    return argv.find((arg) => arg.startsWith("--disable-features="));
  } finally {
    await probe.close();
  }
}

/** Chromium's host rules: the built origins onto this worker's ports. */
function hostRules(): string {
  const ports = workerPorts();
  return `--host-rules=MAP ${new URL(apiOrigin).host} 127.0.0.1:${ports.service}, MAP ${brokerEndpoint} 127.0.0.1:${ports.broker}`;
}

export const test = base.extend<{ ownContextsClosed: void }, { standIn: void }>({
  // Contexts a test opens itself (a second person, a fresh profile) are not closed by the runner;
  // left open, each keeps its app running (timers, polls, the live connection) for the rest of the
  // worker's life, and on two cores they take a share of the CPU and gigabytes of memory.
  ownContextsClosed: [async ({ browser }, use) => {
    const before = new Set(browser.contexts());
    await use();
    await Promise.all(browser.contexts().filter((c) => !before.has(c)).map((c) => c.close()));
  }, { auto: true }],
  standIn: [async ({}, use) => {
    const stop = await startStandIn();
    await use();
    await stop();
  }, { scope: "worker", auto: true, timeout: startDeadlineMs + 30_000 }],
  launchOptions: [async ({ launchOptions }, use) => {
    // The browser keeps only the last `--disable-features` switch, so ours carries the runner's list.
    const runners = await runnersDisabledFeatures(launchOptions);
    const disabled = [...(runners?.slice("--disable-features=".length).split(",") ?? []), ...unusedBrowserPages];
    await use({
      ...launchOptions,
      ignoreDefaultArgs: runners ? [runners] : [],
      args: [...(launchOptions.args ?? []), hostRules(), `--disable-features=${disabled.join(",")}`],
    });
  }, { scope: "worker" }],
});
