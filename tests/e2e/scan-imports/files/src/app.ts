import { a } from "./a";
import dep from "dep";
export * from "./a";
import "./style.css";
