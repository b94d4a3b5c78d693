import { X509Certificate } from "node:crypto";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { connect as tlsConnect } from "node:tls";
import { describe, expect, it } from "vitest";
import { cleanUpProcesses, folder, launch, until as untilWithin } from "./processes";

cleanUpProcesses();

// Every wait here includes a stand-in starting, which a loaded machine makes slow.
const until = <T>(what: string, probe: () => T | undefined | null | false) => untilWithin(what, probe, 90_000);

async function eventually<T>(what: string, probe: () => Promise<T>, deadlineMs = 30_000): Promise<T> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** The certificate the broker presents, read by a TLS client that trusts only `ca` (null: trusts nothing, checks nothing). */
function presented(port: number, ca: string | null): Promise<{ der: Buffer; authorized: boolean; error: string | null }> {
  return new Promise((resolve, reject) => {
    const socket = tlsConnect({ host: "127.0.0.1", port, ...(ca === null ? { rejectUnauthorized: false } : { ca }) });
    socket.once("secureConnect", () => {
      const der = socket.getPeerCertificate().raw;
      resolve({ der, authorized: socket.authorized, error: socket.authorizationError ? String(socket.authorizationError) : null });
      socket.destroy();
    });
    socket.once("error", reject);
  });
}

describe("the broker's certificate file", { timeout: 240_000 }, () => {
  it("holds exactly the certificate the broker serves, without its key, and a client trusting only it connects", async () => {
    const dir = folder();
    const file = join(dir, "broker.pem");
    const p = launch(["--broker-port", "0", "--broker-certificate", file]);
    const line = await until("the broker to listen", () => /^live broker listening on wss:\/\/127\.0\.0\.1:(\d+)\/mqtt.*$/m.exec(p.output()));
    expect(line[0]).toContain(`its certificate in ${file}`);
    const port = Number(line[1]);

    const pem = readFileSync(file, "utf8");
    expect(pem).not.toMatch(/PRIVATE KEY/);
    expect(pem.match(/-----BEGIN CERTIFICATE-----/g)).toHaveLength(1);
    expect(statSync(file).mode & 0o777).toBe(0o644);
    // Nothing else is left beside it (the file is written under another name, then renamed).
    expect(readdirSync(dir)).toEqual(["broker.pem"]);
    const written = new X509Certificate(pem);
    expect(written.checkIP("127.0.0.1")).toBe("127.0.0.1");

    const served = await presented(port, null);
    expect(served.der.equals(written.raw)).toBe(true);
    const trusting = await presented(port, pem);
    expect(trusting).toMatchObject({ authorized: true, error: null });

    // A client that goes by the system's authorities refuses it, and the broker counts the refusal.
    const service = (await until("the service", () => /stand-in service listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(p.output())))[1];
    const live = async () => (await (await fetch(`${service}/__test/live`)).json()) as { tlsFailures: number; ca: string };
    // (The clients above may count too: they hang up as soon as they have seen the certificate.)
    const before = (await live()).tlsFailures;
    const refused = await new Promise<string>((resolve) => {
      const socket = tlsConnect({ host: "127.0.0.1", port });
      socket.once("secureConnect", () => { socket.destroy(); resolve("accepted"); });
      socket.once("error", (e: NodeJS.ErrnoException) => resolve(e.code ?? e.message));
    });
    expect(refused).toBe("DEPTH_ZERO_SELF_SIGNED_CERT");
    expect(await eventually("the broker to count the refused handshake", async () => (await live()).tlsFailures > before)).toBe(true);
    // The file is what test control hands out as the broker's certificate.
    expect(pem.trim()).toBe((await live()).ca.trim());
  });

  it("is made fresh at each start: a second stand-in writes a new certificate over the old one", async () => {
    const file = join(folder(), "broker.pem");
    const first = launch(["--broker-port", "0", "--broker-certificate", file]);
    await until("the first broker", () => /^live broker listening/m.test(first.output()));
    const before = readFileSync(file, "utf8");
    first.child.kill("SIGTERM");
    expect(await first.exited).toBe(0);
    const second = launch(["--broker-port", "0", "--broker-certificate", file]);
    await until("the second broker", () => /^live broker listening/m.test(second.output()));
    const after = readFileSync(file, "utf8");
    expect(after).not.toBe(before);
    expect(new X509Certificate(after).fingerprint256).not.toBe(new X509Certificate(before).fingerprint256);
  });

  it.each([
    { what: "without a broker", args: (f: string) => ["--broker-certificate", f], code: 2, says: "--broker-certificate needs --broker-port" },
    { what: "a blank file name", args: () => ["--broker-port", "0", "--broker-certificate", " "], code: 2, says: "--broker-certificate needs a file" },
    { what: "a folder that does not exist", args: (f: string) => ["--broker-port", "0", "--broker-certificate", join(f, "no such folder", "broker.pem")], code: 1, says: "could not write the broker certificate to " },
    { what: "a folder in the file's place", args: (f: string) => ["--broker-port", "0", "--broker-certificate", f], code: 1, says: "could not write the broker certificate to " },
  ])("refuses $what: exit $code, $says", async ({ args, code, says }) => {
    const dir = folder();
    const p = launch(args(dir));
    expect(await p.exited).toBe(code);
    expect(p.output()).toContain(says);
    expect(p.output()).not.toMatch(/stand-in service listening/);
    expect(readdirSync(dir)).toEqual([]);
    expect(existsSync(join(dir, "broker.pem"))).toBe(false);
  });
});
