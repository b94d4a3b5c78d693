export * from "./rules";
export * from "./persister";
export * from "./erase";
export * from "./options";
export * from "./mutationDefaults";
