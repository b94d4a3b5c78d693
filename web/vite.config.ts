import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The API origin is one build setting shared with the shell's connect-src.
const apiBaseUrl = (process.env.PELLORY_API_BASE_URL ?? "http://127.0.0.1:8787").replace(/\/+$/, "");

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: {
    "import.meta.env.PELLORY_API_BASE_URL": JSON.stringify(apiBaseUrl),
    // The service's API base is derived here only, so it cannot drift from connect-src.
    "import.meta.env.VITE_API_URL": JSON.stringify(`${apiBaseUrl}/api`),
    "import.meta.env.VITE_BACKEND": JSON.stringify("api"),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    rolldownOptions: {
      // Only the app goes into the build the shell embeds; the design-system gallery
      // (gallery.html) is served by the development server, for people and for its browser test.
      input: { main: fileURLToPath(new URL("./index.html", import.meta.url)) },
    },
  },
});
