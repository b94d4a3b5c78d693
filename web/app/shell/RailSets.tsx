import { Link } from "react-aria-components";
import { useRouterState } from "@tanstack/react-router";
import { Kbd } from "../../design/ui";
import { classNames, focusRing } from "../../design/ui/classes";
import { useShell } from "./context";

function hrefWithSet(pathname: string, searchStr: string, hash: string, setId: string | null): string {
  const params = new URLSearchParams(searchStr);
  if (setId === null) params.delete("set");
  else params.set("set", setId);
  const query = params.toString();
  return `${pathname}${query ? `?${query}` : ""}${hash ? `#${hash}` : ""}`;
}

function SetRow({ href, name, hotkey, current }: { href: string; name: string; hotkey: number | null; current: boolean }) {
  return (
    <li>
      <Link
        href={href}
        {...(current ? { "aria-current": "page" as const } : {})}
        className={classNames(
          "flex items-center gap-2 rounded-pill px-2 py-1 text-sm no-underline cursor-default",
          current ? "bg-accent-subtle font-medium text-accent-subtle-fg" : "text-fg data-hovered:bg-surface-hover",
          focusRing,
        )}
      >
        <span className="min-w-0 flex-1 truncate">{name}</span>
        {hotkey !== null ? <Kbd aria-label={`Key ${hotkey}`}>{hotkey}</Kbd> : <span aria-hidden className="inline-block w-[18px]" />}
      </Link>
    </li>
  );
}

export function RailSets() {
  const { sets, activeSet } = useShell();
  const { pathname, searchStr, hash } = useRouterState({ select: (s) => s.location });
  return (
    <section aria-labelledby="rail-sets" className="flex flex-col gap-1">
      <div className="flex items-center justify-between px-2">
        <h2 id="rail-sets" className="text-xs font-semibold uppercase tracking-wide text-fg-muted">
          Sets
        </h2>
        <Link href="/settings/sets" className={classNames("text-xs text-accent no-underline data-hovered:underline", focusRing)}>
          Manage calendar sets
        </Link>
      </div>
      <ul className="flex flex-col">
        <SetRow href={hrefWithSet(pathname, searchStr, hash, null)} name="All" hotkey={0} current={activeSet === null} />
        {sets.map((set) => (
          <SetRow
            key={set.id}
            href={hrefWithSet(pathname, searchStr, hash, set.id)}
            name={set.name}
            hotkey={set.hotkey}
            current={activeSet?.id === set.id}
          />
        ))}
      </ul>
    </section>
  );
}
