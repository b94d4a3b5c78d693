export { ReplaceAddress } from "./ReplaceAddress";
export { useStillOnScreen } from "./useStillOnScreen";
