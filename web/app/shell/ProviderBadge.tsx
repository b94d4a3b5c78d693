import type { Provider } from "@pellory/contract";
import { classNames } from "../../design/ui/classes";
import { providerNames } from "../../design/messages/texts";
import { providerMark } from "./calendars";

export interface ProviderBadgeProps {
  provider: Provider;
  /** Hidden from assistive technology where the provider's name is written beside it. */
  decorative?: boolean;
  className?: string;
}

export function ProviderBadge({ provider, decorative = false, className }: ProviderBadgeProps) {
  const mark = providerMark(provider);
  const a11y = decorative ? { "aria-hidden": true as const } : { role: "img", "aria-label": providerNames[provider] ?? provider };
  return (
    <span
      {...a11y}
      data-provider={provider}
      className={classNames(
        "inline-flex size-4 shrink-0 items-center justify-center rounded-sm bg-surface-active font-semibold leading-none text-fg-muted",
        mark.length > 1 ? "text-[7px]" : "text-[10px]",
        className,
      )}
    >
      {mark}
    </span>
  );
}
