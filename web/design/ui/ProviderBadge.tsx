import type { Provider } from "@pellory/contract";
import { classNames } from "./classes";
import { providerNames } from "../messages/texts";

const providerLetters: Readonly<Partial<Record<Provider, string>>> = { google: "G", microsoft: "M", zoho: "Z", caldav: "C" };

/** The mark a provider is shown by: one letter, or "Mac" for the local calendar. */
export function providerMark(provider: Provider | string): string {
  return providerLetters[provider as Provider] ?? "Mac";
}

export interface ProviderBadgeProps {
  provider: Provider;
  /** Hidden from assistive technology where the provider's name is written beside it. */
  decorative?: boolean;
  size?: "sm" | "lg";
  className?: string;
}

export function ProviderBadge({ provider, decorative = false, size = "sm", className }: ProviderBadgeProps) {
  const mark = providerMark(provider);
  const a11y = decorative ? { "aria-hidden": true as const } : { role: "img", "aria-label": providerNames[provider] ?? provider };
  const look =
    size === "lg"
      ? classNames("size-8 rounded-md", mark.length > 1 ? "text-[11px]" : "text-sm")
      : classNames("size-4 rounded-sm", mark.length > 1 ? "text-[7px]" : "text-[10px]");
  return (
    <span
      {...a11y}
      data-provider={provider}
      className={classNames(
        "inline-flex shrink-0 items-center justify-center bg-surface-active font-semibold leading-none text-fg-muted",
        look,
        className,
      )}
    >
      {mark}
    </span>
  );
}
