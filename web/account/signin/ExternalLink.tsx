import type { MouseEvent, ReactNode } from "react";
import { safeLinkUrl } from "@pellory/contract";
import { isShell, loadPlatform } from "../../host";
import { classNames, focusRing } from "../../design/ui/classes";

/** A link to an outside page: checked first, opened in the system browser inside the shell. */
export function ExternalLink({ href, children, className }: { href: string; children: ReactNode; className?: string }) {
  const safe = safeLinkUrl(href);
  if (safe === null) return <span className={className}>{children}</span>;
  const onClick = (event: MouseEvent<HTMLAnchorElement>) => {
    if (!isShell()) return;
    event.preventDefault();
    void loadPlatform()
      .then((platform) => platform.deepLinks.openExternal(safe))
      .catch((error: unknown) => console.error("Pellory: could not open the link", error));
  };
  return (
    <a href={safe} target="_blank" rel="noopener noreferrer" onClick={onClick} className={classNames("text-accent underline", focusRing, className)}>
      {children}
    </a>
  );
}
