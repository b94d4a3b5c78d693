// The product web site's pages are a deployment setting (VITE_SITE_URL at build time).
const configured = typeof import.meta.env.VITE_SITE_URL === "string" ? import.meta.env.VITE_SITE_URL.trim() : "";
export const siteUrl = (configured || "https://pellory.app").replace(/\/+$/, "");
export const termsUrl = `${siteUrl}/terms`;
export const privacyUrl = `${siteUrl}/privacy`;
