import { siteUrl } from "../../signin/siteLinks";

export { privacyUrl, siteUrl, termsUrl } from "../../signin/siteLinks";

// Deployment settings, read at build time: where people write to, and the web app's public address.
const env = import.meta.env as Record<string, unknown>;
const setting = (name: string, fallback: string) => (typeof env[name] === "string" && (env[name] as string).trim() !== "" ? (env[name] as string).trim() : fallback);

export const supportEmail = setting("VITE_SUPPORT_EMAIL", "support@pellory.app");
export const webAppUrl = setting("VITE_WEB_APP_URL", "https://app.pellory.app").replace(/\/+$/, "");
export const makerNotice = setting("VITE_MAKER_NOTICE", "© 2026 Tolvex. Made for people who share their calendars.");
export const siteDomain = new URL(siteUrl).host;
