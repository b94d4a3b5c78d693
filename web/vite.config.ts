import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { serviceWorkerPlugin } from "./build/serviceWorker";

// The API origin is one build setting shared with the shell's connect-src.
const apiBaseUrl = (process.env.PELLORY_API_BASE_URL ?? "http://127.0.0.1:8787").replace(/\/+$/, "");

const page = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// `--mode gallery` builds only the design-system gallery, into its own folder, for its browser test.
export default defineConfig(({ mode }) => ({
  // The gallery is no app: it gets no worker.
  plugins: [react(), tailwindcss(), serviceWorkerPlugin(mode !== "gallery")],
  define: {
    "import.meta.env.PELLORY_API_BASE_URL": JSON.stringify(apiBaseUrl),
    // The service's API base is derived here only, so it cannot drift from connect-src.
    "import.meta.env.VITE_API_URL": JSON.stringify(`${apiBaseUrl}/api`),
    "import.meta.env.VITE_BACKEND": JSON.stringify("api"),
  },
  build: {
    // `--mode live` is the app built for the live-update browser test, with the broker settings it is
    // given; `--mode browser` the one the other browser tests use, built without them.
    outDir: mode === "gallery" ? "dist-gallery" : mode === "live" ? "dist-live" : mode === "browser" ? "dist-browser" : "dist",
    emptyOutDir: true,
    target: "es2022",
    rolldownOptions: {
      // Only the app goes into the build the shell embeds (dist); the gallery never does.
      input: (mode === "gallery" ? { gallery: page("./gallery.html") } : { main: page("./index.html") }) as Record<string, string>,
    },
  },
}));
