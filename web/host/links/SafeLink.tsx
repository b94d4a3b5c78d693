import type { AnchorHTMLAttributes, MouseEvent, ReactNode } from "react";
import { linkifySegments, safeUrl, shortenUrl } from "../../design/links";
import { isShell } from "../hostKind";
import { openExternalLink } from "./openExternalLink";

export interface SafeLinkProps extends Omit<AnchorHTMLAttributes<HTMLAnchorElement>, "href"> {
  href: string;
  children?: ReactNode;
}

/** A link to an outside address, or just its text when the address may not be opened. */
export function SafeLink({ href, children, onClick, ...props }: SafeLinkProps) {
  const safe = safeUrl(href);
  if (safe === null) return <>{children}</>;
  const mail = safe.startsWith("mailto:");
  const click = (event: MouseEvent<HTMLAnchorElement>) => {
    onClick?.(event);
    if (event.defaultPrevented || !isShell()) return;
    // The embedded page never navigates away: the shell hands the address to the system.
    event.preventDefault();
    void openExternalLink(safe).catch(() => undefined);
  };
  return (
    <a {...props} href={safe} onClick={click} {...(mail ? {} : { target: "_blank", rel: "noopener noreferrer" })}>
      {children}
    </a>
  );
}

export interface LinkifiedTextProps {
  text: string;
  linkClassName?: string;
  shorten?: boolean;
}

/** Text with its web addresses as safe links, the full address as tooltip. */
export function LinkifiedText({ text, linkClassName, shorten = false }: LinkifiedTextProps) {
  return (
    <>
      {linkifySegments(text).map((segment) =>
        segment.kind === "text" ? (
          <span key={segment.start}>{segment.text}</span>
        ) : (
          <SafeLink key={segment.start} href={segment.href} className={linkClassName} title={segment.href}>
            {shorten ? shortenUrl(segment.text) : segment.text}
          </SafeLink>
        ),
      )}
    </>
  );
}
