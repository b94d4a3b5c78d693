// The live-update channel of the stand-in: tokens, an MQTT broker over secure WebSocket, and what changes publish.
export { LiveHub } from "./hub";
export { writeCertificateFile } from "./certificate";
export { startBroker, brokerPath, authorizerParameter, type RunningBroker, type BrokerOptions } from "./broker";
export { handleRealtimeToken, handleLiveTestControl } from "./routes";
export { RealtimeTokens, realtimeTokenLifetimeMs } from "./tokens";
