import { execFile } from "node:child_process";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { contractVersion, denyReasonDataKey } from "./index";

const run = promisify(execFile);
const workspace = (name: string) => fileURLToPath(new URL(`../${name}/`, import.meta.url));

// Both workspaces load the contract by its package name at run time, as the service does under tsx.
describe("the contract package", () => {
  it.each(["web", "service"])("resolves by name from %s under tsx", async (name) => {
    const script = 'const c = await import("@pellory/contract"); console.log(JSON.stringify([c.contractVersion, c.denyReasonDataKey, typeof c.EventView?.parse]));';
    const { stdout } = await run(process.execPath, ["--import", "tsx", "--input-type=module", "--eval", script], {
      cwd: workspace(name),
      timeout: 90_000,
    });
    expect(JSON.parse(stdout.trim())).toEqual([contractVersion, denyReasonDataKey, "function"]);
  }, 120_000);
});
