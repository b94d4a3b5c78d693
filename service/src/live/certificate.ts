import { renameSync, rmSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { generate } from "selfsigned";

export interface Certificate {
  key: string;
  cert: string;
}

/** A certificate for the loopback address, made when the broker starts; clients trust it by its PEM. */
export async function loopbackCertificate(): Promise<Certificate> {
  const now = Date.now();
  const made = await generate([{ name: "commonName", value: "127.0.0.1" }], {
    keyType: "ec",
    curve: "P-256",
    algorithm: "sha256",
    notBeforeDate: new Date(now - 3_600_000),
    notAfterDate: new Date(now + 30 * 86_400_000),
    extensions: [
      { name: "basicConstraints", cA: false },
      { name: "keyUsage", digitalSignature: true, keyEncipherment: true },
      { name: "extKeyUsage", serverAuth: true },
      { name: "subjectAltName", altNames: [{ type: 7, ip: "127.0.0.1" }, { type: 2, value: "localhost" }] },
    ],
  });
  return { key: made.private, cert: made.cert };
}

/**
 * Writes the certificate (never its key) where a client that is told to trust it reads it. The
 * file appears whole or not at all, so a client waiting for it never reads half a certificate.
 */
export function writeCertificateFile(file: string, pem: string): void {
  if (/PRIVATE KEY/.test(pem)) throw new Error("refusing to write a private key");
  const temporary = join(dirname(file), `.${basename(file)}.${process.pid}.tmp`);
  try {
    writeFileSync(temporary, pem.endsWith("\n") ? pem : `${pem}\n`, { mode: 0o644, flag: "w" });
    renameSync(temporary, file);
  } catch (e) {
    rmSync(temporary, { force: true });
    throw e;
  }
}
