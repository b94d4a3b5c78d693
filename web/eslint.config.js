// The floors of the web app and the one rule between them: a floor imports only from the floors
// below it, and no module takes part in an import cycle. docs/web-platform.md explains them.
import babelParser from "@babel/eslint-parser";
import importPlugin from "eslint-plugin-import";

// Lowest first, above the contract package (its own workspace, which every floor may use). The
// features floor is every top-level folder not named here, so a new screen's folder is a feature
// without editing this list.
const named = {
  design: ["design"],
  host: ["host"],
  data: ["data"],
  app: ["app"],
};
const floorNames = ["design", "host", "data", "features", "app"];
const featureGlob = `./!(${Object.values(named).flat().join("|")}|node_modules|dist|e2e)/**/*`;

function globsOf(floor) {
  return floor === "features" ? [featureGlob] : named[floor].map((folder) => `./${folder}/**/*`);
}

const floorZones = floorNames.flatMap((floor, at) => {
  const above = floorNames.slice(at + 1);
  if (above.length === 0) return [];
  return globsOf(floor).map((target) => ({
    target,
    from: above.flatMap(globsOf),
    message: `the ${floor} floor imports only from the floors below it (${["the contract", ...floorNames.slice(0, at)].join(", ")}); move the code down or hand it in by props or a context.`,
  }));
});

const ruleZones = [
  ...floorZones,
  {
    target: "./data/**/*",
    from: ["./design/toast/**/*", "./design/ui/**/*", "./design/theme/**/*", "./design/styles/**/*", "./design/gallery/**/*"],
    message: "the data floor returns outcomes and never toasts or renders; the app shows them.",
  },
  {
    target: "./**/*",
    from: ["../service/**/*"],
    message: "the web app knows the service only by the types of its package entry (`import type { AppRouter } from \"@pellory/service\"`).",
  },
];

// Type-aware parsing is not needed to see imports; Babel reads TypeScript without a compiler.
const parser = {
  parser: babelParser,
  parserOptions: {
    requireConfigFile: false,
    babelOptions: {
      babelrc: false,
      configFile: false,
      overrides: [
        { test: /\.tsx$/, parserOpts: { plugins: ["typescript", "jsx"] } },
        { test: /\.ts$/, parserOpts: { plugins: ["typescript"] } },
      ],
    },
  },
};

export default [
  { ignores: ["node_modules/**", "dist/**", "e2e/**", "*.config.ts", "*.config.js"] },
  {
    files: ["**/*.ts", "**/*.tsx"],
    languageOptions: { ecmaVersion: "latest", sourceType: "module", ...parser },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    plugins: { import: importPlugin },
    settings: {
      "import/extensions": [".ts", ".tsx", ".js"],
      "import/parsers": { "@babel/eslint-parser": [".ts", ".tsx"] },
      "import/resolver": { node: { extensions: [".ts", ".tsx", ".js", ".json"] } },
      "import/external-module-folders": ["node_modules"],
    },
    rules: {
      "import/no-restricted-paths": ["error", { zones: ruleZones }],
      "import/no-cycle": ["error", { ignoreExternal: true }],
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { regex: "(^|/)service/src(/|$)|^@pellory/service/", message: "take the service's types from its package entry, @pellory/service." },
            { regex: "^\\.{1,2}/(.*/)?contract(/|$)|^@pellory/contract/", message: "import the contract by its package name, @pellory/contract." },
          ],
        },
      ],
    },
  },
];
