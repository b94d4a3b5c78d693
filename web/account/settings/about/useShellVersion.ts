import { useEffect, useState } from "react";
import { shellCommands } from "../../../host/commands";
import { frameworkBridge } from "../../../host/framework";
import { isShell } from "../../../host/hostKind";

/** The configured version, replaced inside the shell by the shell's own, read once; a failing read keeps the configured one. */
export function useShellVersion(configured: string): string {
  const [version, setVersion] = useState(configured);
  useEffect(() => {
    const bridge = isShell() ? frameworkBridge() : null;
    if (!bridge) return undefined;
    let live = true;
    bridge.invoke<unknown>(shellCommands.version).then(
      (v) => {
        if (live && typeof v === "string" && v.trim() !== "") setVersion(v.trim().slice(0, 64));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}
