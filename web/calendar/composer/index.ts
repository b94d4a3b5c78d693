// The new-event draft that the event panel's form starts from.
export { useComposer, type ComposerDraft } from "./store";
