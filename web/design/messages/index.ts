export { errorMessage, writeResultToast, restoredToast, type WriteResultSummary, type WriteResultContext } from "./messages";
export * from "./texts";
